// tests/fuzz/xmi_seed_corpus.cpp - writes the seed corpus of the XMI reader
// fuzzer: round-trip outputs of a small model in every format, with and
// without UUIDs and attributes, and of one object.
//   xmi_seed_corpus DIR
#include <q7r/q7r.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xmi_seed_corpus DIR\n");
        return 2;
    }
    Q7R::initialize();
    const std::string dir = argv[1];
    Q7R::Model model = Q7R::createModel(Q7R::String(dir + "/seed.xmi"));
    Q7R::Package root = model.create<Q7R::Package>();
    root.setName(Q7R::String("root"));
    Q7R::createRandomModel(root, 40, 4, 4, 11u);
    int n = 0;
    for (int format = 0; format < Q7R::Serializer::XmiFormat::kCount; ++format)
        for (bool uuid : {false, true})
            for (bool attributes : {false, true}) {
                Q7R::Serializer::XmiWriterSettings settings;
                settings.setOutputFormat(Q7R::Serializer::XmiFormat(format));
                settings.setSerializeUuid(uuid);
                settings.setPreferAttributes(attributes);
                const std::string name = dir + "/seed" + std::to_string(n++) + ".xmi";
                if (!Q7R::Serializer::XmiWriter(settings).write(name, model)) return 1;
            }
    if (!Q7R::Serializer::XmiWriter(Q7R::Serializer::XmiWriterSettings()).writeObject(dir + "/object.xmi", root))
        return 1;
    return 0;
}
