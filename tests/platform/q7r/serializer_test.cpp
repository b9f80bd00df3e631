// tests/platform/q7r/serializer_test.cpp - the library's XMI reader and
// writer on real files, its structural comparison and its lifetime scopes.
#include "live_counts_fixture.h"

#include <q7r/model_core.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Q7R::Serializer::XmiFormat;
using Q7R::Serializer::XmiReader;
using Q7R::Serializer::XmiReaderSettings;
using Q7R::Serializer::XmiWriter;
using Q7R::Serializer::XmiWriterSettings;

// Writes models to real XMI files, reads them back and checks the result by structural comparison
// or byte for byte. Each test gets a directory of its own from this fixture and names its files
// through path(), so a model's URI is also the place it is written to. The free helpers below fill
// slots directly and build the model most tests start from. Equal bytes are the stricter check,
// since compare() passes over identity such as uuids. Write failures are switched on for the whole
// process, not for one writer, so TearDown has to switch them off.
class SerializerTest : public LiveCountsTest {
protected:
    void SetUp() override {
        LiveCountsTest::SetUp();
        // Process id and test name together keep tests apart when several run at once, in one
        // process or in many.
        dir_ = fs::temp_directory_path() /
               ("q7r_serializer_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a directory of the same name. Leftover
        // files would break the tests that list or compare the directory's contents.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // -1 means no failure is injected. A test that stops early at a failed ASSERT would
        // otherwise leave its limit in force for the next test in the process.
        Q7R::Serializer::testing::failWritesAfter(-1);
        fs::remove_all(dir_);
        LiveCountsTest::TearDown();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Reads in binary so that line ends are compared as they lie on disk. A file that cannot be
    // opened gives an empty string, the same as an empty file, so callers assert that the write
    // succeeded before comparing.
    static std::string bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opening truncates, so one file name can serve for case after case without remains of a
    // longer earlier text.
    static void put(const std::string& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    // Sorted because directory iteration has no specified order; callers compare the whole list.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// Sets the whole value list of one property, found by name, in the deviant the handle belongs to.
// It goes through the internal base object; acrossModels must be true when a value refers to an
// object of another model, as the foreign reference in richModel does.
void setSlot(const Q7R::ImmutableObject& object, const char* property, std::vector<Q7R::internal::Value> values,
             bool acrossModels = false) {
    Q7R::internal::ObjectBase& o = object.base();
    o.setValues(object.getDeviant(), o.slotForName(property), std::move(values), acrossModels);
}

Q7R::internal::Value ref(const Q7R::ImmutableObject& o) { return Q7R::internal::Value(Q7R::internal::SlotRef(&o.base())); }

/// A model with nested content, values of several kinds, texts XML cannot
/// carry as they are, and a reference into `other` (when given).
Q7R::Model richModel(const std::string& uri, const Q7R::ImmutableObject& foreign = Q7R::ImmutableObject()) {
    Q7R::Model m = Q7R::createModel(Q7R::String(uri));
    Q7R::Package pkg = makeNamed<Q7R::Package>(m, "pkg");
    Q7R::Class a = makeNamed<Q7R::Class>(m, "A & <B>");
    Q7R::Class b = makeNamed<Q7R::Class>(m, "tab\there\r\nnul\0x");
    // An empty name, so that the round trip also has to carry a text of no characters.
    Q7R::Property p = makeNamed<Q7R::Property>(m, "");
    setSlot(pkg, "PackagedElement", {ref(a), ref(b)});
    setSlot(a, "OwnedAttribute", {ref(p)});
    // General only refers to a, while PackagedElement and OwnedAttribute hold their values. In the
    // file the first becomes an id reference and the other two become nesting.
    setSlot(b, "General", {ref(a)});
    a.setValueFromText(Q7R::String("IsAbstract"), Q7R::String("true"));
    p.setValueFromText(Q7R::String("Upper"), Q7R::String("*"));
    p.setValueFromText(Q7R::String("Lower"), Q7R::String("-7"));
    p.setValueFromText(Q7R::String("Visibility"), Q7R::String("Private"));
    // The length is given because construction from a plain literal would stop at the NUL and
    // leave just "x".
    std::string nul("x\0y", 3);
    b.setName(Q7R::String(nul));
    if (!foreign.isNull()) setSlot(a, "General", {ref(foreign)}, true);
    return m;
}

TEST_F(SerializerTest, RoundTripEveryFormatAndFlagGivesAnEqualModelAndTheSameBytes) {
    for (int format = 0; format < XmiFormat::kCount; ++format)
        for (bool uuid : {false, true})
            for (bool attributes : {false, true}) {
                SCOPED_TRACE(std::to_string(format) + (uuid ? " uuid" : "") + (attributes ? " attributes" : ""));
                XmiWriterSettings settings;
                settings.setOutputFormat(XmiFormat(format));
                settings.setSerializeUuid(uuid);
                settings.setPreferAttributes(attributes);
                XmiWriter writer(settings);
                Q7R::Model second = Q7R::createModel(Q7R::String(path("second.xmi")));
                Q7R::Class target = makeNamed<Q7R::Class>(second, "Target");
                // The second file must be on disk before the first is read: the reader follows the
                // href into it and refuses a file it cannot find.
                ASSERT_TRUE(writer.write(path("second.xmi"), second));
                Q7R::Model first = richModel(path("first.xmi"), target);
                ASSERT_TRUE(writer.write(path("first.xmi"), first));

                XmiReader reader{XmiReaderSettings()};
                Q7R::Object copy = reader.read(path("first.xmi"));
                EXPECT_EQ("Q7R.Model", copy.getFullyQualifiedVplxTypeName());
                EXPECT_TRUE(Q7R::compare(first, copy));
                // Asserted, not expected, because the next line takes referred model 0.
                ASSERT_EQ(1, reader.referredModelCount());
                EXPECT_TRUE(Q7R::compare(second, reader.getReferredModel(0)));
                EXPECT_EQ(path("first.xmi"),
                          std::string(Q7R::narrowCast<Q7R::Model>(copy).getUri()));
                // The copy refers to the copy of the second model, by the same relative href.
                ASSERT_TRUE(writer.write(path("again.xmi"), Q7R::narrowCast<Q7R::Model>(copy)));
                // The copy was made by the reader and the original by hand, so equal bytes show
                // that ids and order come from the model's structure. With uuids on, they also
                // show that each uuid came through the reader unchanged.
                EXPECT_EQ(bytes(path("first.xmi")), bytes(path("again.xmi")));
                EXPECT_NE(std::string::npos, bytes(path("first.xmi")).find("href=\"second.xmi#id"));
                // Compares two truths, so it fails both when uuids are missing though asked for
                // and when they appear though not asked for.
                EXPECT_EQ(uuid, bytes(path("first.xmi")).find("uuid=") != std::string::npos);
                EXPECT_NE(std::string::npos,
                          bytes(path("first.xmi")).find(std::string("q7r:format=\"") + XmiFormat::FormatStrings[format]));
            }
}

// A file nests each object under its holder and numbers the objects in
// document order, whatever order they were made in; what nothing holds
// follows, in the order it was made.
TEST_F(SerializerTest, DocumentOrderDoesNotDependOnTheOrderObjectsWereMade) {
    const std::vector<std::string> names{"pkg", "a", "b", "p", "loose"};
    // Makes the five objects in the order given, as indexes into names, then links them in one
    // fixed order, so creation order is all that varies. Every order must list all five indexes:
    // made[] would otherwise hand setSlot a default-constructed object.
    auto write = [&](const std::string& file, const std::vector<int>& makeOrder) {
        Q7R::Model m = Q7R::createModel(Q7R::String(path(file)));
        std::map<std::string, Q7R::ImmutableObject> made;
        for (int k : makeOrder) {
            const std::string& name = names[static_cast<std::size_t>(k)];
            if (name == "pkg") made[name] = makeNamed<Q7R::Package>(m, name.c_str());
            else if (name == "p") made[name] = makeNamed<Q7R::Property>(m, name.c_str());
            else made[name] = makeNamed<Q7R::Class>(m, name.c_str());
        }
        setSlot(made["pkg"], "PackagedElement", {ref(made["a"]), ref(made["b"])});
        setSlot(made["a"], "OwnedAttribute", {ref(made["p"])});
        setSlot(made["b"], "General", {ref(made["a"])});
        EXPECT_TRUE(XmiWriter(XmiWriterSettings()).write(path(file), m));
        return bytes(path(file));
    };
    const std::string inOrder = write("in_order.xmi", {0, 1, 2, 3, 4});
    const std::size_t pkg = inOrder.find("<Name>pkg</Name>"), a = inOrder.find("<Name>a</Name>"),
                      p = inOrder.find("<Name>p</Name>"), b = inOrder.find("<Name>b</Name>"),
                      loose = inOrder.find("<Name>loose</Name>");
    // Checking the last position is enough. npos is the largest value of its type, so if any
    // earlier name were missing, the chain of < below would fail.
    ASSERT_NE(std::string::npos, loose);
    EXPECT_TRUE(pkg < a && a < p && p < b && b < loose) << inOrder;
    // Numbering follows the nesting: the model is id1, pkg id2, a id3, p id4, b id5 and loose id6,
    // so b refers to a as id3.
    EXPECT_NE(std::string::npos, inOrder.find("<General xmi:idref=\"id3\"")) << inOrder;
    // Holders made after what they hold, in part or throughout.
    for (const auto& order : std::vector<std::vector<int>>{{3, 2, 1, 0, 4}, {3, 0, 2, 1, 4}, {1, 0, 2, 3, 4}, {2, 0, 4, 3, 1}}) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // The files compared have different names, so this also requires that the text does not
        // contain the model's own path. Two of the orders begin with 3 and share a file name,
        // which does no harm because write() returns the bytes at once.
        EXPECT_EQ(inOrder, write("made_" + std::to_string(order[0]) + ".xmi", order));
    }
    // What nothing holds comes in the order it was made.
    const std::string looseFirst = write("loose_first.xmi", {4, 0, 1, 2, 3});
    EXPECT_LT(looseFirst.find("<Name>loose</Name>"), looseFirst.find("<Name>pkg</Name>"));
    // With loose made first it takes id2, which moves pkg to id3 and a to id4.
    EXPECT_NE(std::string::npos, looseFirst.find("<General xmi:idref=\"id4\"")) << looseFirst;
}

TEST_F(SerializerTest, UuidsTravelWhenSerialized) {
    XmiWriterSettings settings;
    settings.setSerializeUuid(true);
    Q7R::Model m = richModel(path("m.xmi"));
    ASSERT_TRUE(XmiWriter(settings).write(path("m.xmi"), m));
    XmiReader reader{XmiReaderSettings()};
    Q7R::Object copy = reader.read(path("m.xmi"));
    // Compared directly because Q7R::compare would call the models equal even with different
    // uuids.
    EXPECT_EQ(m.base().uuid(), copy.base().uuid());
}

TEST_F(SerializerTest, RandomModelsRoundTrip) {
    Q7R::Model m = Q7R::createModel(Q7R::String(path("r.xmi")));
    Q7R::Package root = makeNamed<Q7R::Package>(m, "root");
    Q7R::createRandomModel(root, 300, 6, 8, 42u);
    XmiWriterSettings settings;
    settings.setPreferAttributes(true);
    ASSERT_TRUE(XmiWriter(settings).write(path("r.xmi"), m));
    XmiReader reader{XmiReaderSettings()};
    Q7R::Object copy = reader.read(path("r.xmi"));
    EXPECT_TRUE(Q7R::compare(m, copy));
    // The model refers to nothing outside itself, so reading it must not bring in a second one.
    EXPECT_EQ(0, reader.referredModelCount());
}

TEST_F(SerializerTest, ComparatorFindsTheDeepDifferenceAndIsBlindToIdentity) {
    // Builds model, package, class and property, each holding the next, and returns the leaf too
    // so that a test can check which object a comparison stopped at.
    auto build = [](const char* leafName) {
        Q7R::Model m = Q7R::createModel();
        Q7R::Package p = makeNamed<Q7R::Package>(m, "p");
        Q7R::Class c = makeNamed<Q7R::Class>(m, "c");
        Q7R::Property leaf = makeNamed<Q7R::Property>(m, leafName);
        setSlot(p, "PackagedElement", {ref(c)});
        setSlot(c, "OwnedAttribute", {ref(leaf)});
        return std::make_pair(m, leaf);
    };
    auto [m1, leaf1] = build("same");
    auto [m2, leaf2] = build("same");
    auto [m3, leaf3] = build("other");
    Q7R::Comparator equal(m1, m2);
    // Before compare() has run there is no failed pair to report, and after a comparison that
    // succeeds there is still none.
    EXPECT_TRUE(equal.getFailedFirst().isNull());
    EXPECT_TRUE(equal.compare());
    EXPECT_TRUE(equal.getFailedFirst().isNull());
    Q7R::Comparator differ(m1, m3);
    EXPECT_FALSE(differ.compare());
    // The pair reported is the innermost one that differs, here the properties "same" and "other",
    // not the classes, packages or models around them.
    EXPECT_TRUE(differ.getFailedFirst() == leaf1);
    EXPECT_TRUE(differ.getFailedSecond() == leaf3);
    EXPECT_TRUE(differ.getFirst() == m1);
    // Same names, different structure: a class missing its attribute.
    Q7R::Model m4 = Q7R::createModel();
    Q7R::Package p4 = makeNamed<Q7R::Package>(m4, "p");
    Q7R::Class c4 = makeNamed<Q7R::Class>(m4, "c");
    setSlot(p4, "PackagedElement", {ref(c4)});
    Q7R::Comparator shape(m1, m4);
    EXPECT_FALSE(shape.compare());
    // The missing property has no counterpart to be paired with, so the difference is reported one
    // level up, at the class whose lists differ in length.
    EXPECT_EQ("c", std::string(Q7R::narrowCast<Q7R::ImmutableNamedElement>(shape.getFailedFirst()).getName()));
}

TEST_F(SerializerTest, FailedWritesLeaveTheOldFileAndNoTemporary) {
    Q7R::Model m = richModel(path("keep.xmi"));
    XmiWriter writer{XmiWriterSettings()};
    ASSERT_TRUE(writer.write(path("keep.xmi"), m));
    const std::string before = bytes(path("keep.xmi"));
    // Makes the next output differ from the file on disk and grow longer than it. Without this
    // change, a failed write that had replaced the file anyway could go unnoticed.
    Q7R::Package extra = makeNamed<Q7R::Package>(m, "extra");
    // The limits cover failure at once, after the first byte, early in the text and near its end.
    // The last is taken from the old size, which is below the new one, so it too falls before the
    // end.
    for (long long cut : {0LL, 1LL, 100LL, static_cast<long long>(before.size()) - 1}) {
        Q7R::Serializer::testing::failWritesAfter(cut);
        EXPECT_FALSE(writer.write(path("keep.xmi"), m));
        EXPECT_EQ(before, bytes(path("keep.xmi")));
        EXPECT_EQ(std::vector<std::string>{"keep.xmi"}, entries());
    }
    // Injection must be off here, or the write into a missing directory would fail for the wrong
    // reason.
    Q7R::Serializer::testing::failWritesAfter(-1);
    EXPECT_FALSE(writer.write(path("missing/dir/m.xmi"), m));
    EXPECT_FALSE(fs::exists(path("missing")));
    EXPECT_TRUE(writer.write(path("keep.xmi"), m));
    EXPECT_NE(before, bytes(path("keep.xmi")));
}

TEST_F(SerializerTest, BadFilesAreRefusedNamingTheFile) {
    // Opens a valid root with its version and leaves it open; each case that uses it adds its own
    // content and, unless it is meant to be cut, the closing tag.
    const std::string head =
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\" xmlns:xmi=\"x\" xmlns:q7r=\"y\">";
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Each text breaks one rule, and says is the part of the message that identifies it. In the
    // two cases about place, the model stands first and the classes second and third: id3, id3
    // puts the misplaced id before the one in its place, and id2, id2 the other way round.
    const std::vector<Case> cases{
        {"empty", "", "not well-formed XML"},
        {"cut", head + "<q7r:Model xmi:id=\"id1\"", "not well-formed XML"},
        {"other root", "<?xml version=\"1.0\"?><root/>", "no XMI root"},
        {"no version", "<xmi:XMI><q7r:Model xmi:id=\"id1\"/></xmi:XMI>", "xmi:version"},
        {"unknown class", head + "<q7r:Nothing xmi:id=\"id1\"/></xmi:XMI>", "unknown metaclass 'q7r:Nothing'"},
        {"unknown property", head + "<q7r:Model xmi:id=\"id1\" Bogus=\"1\"/></xmi:XMI>", "unknown property 'Bogus'"},
        {"duplicate id",
         head + "<q7r:Model xmi:id=\"id1\"><Unparented xmi:type=\"q7r:Class\" xmi:id=\"id1\"/></q7r:Model></xmi:XMI>",
         "duplicate xmi:id 'id1'"},
        // An id in the form a writer gives, but out of its place, against
        // the one in its place: whichever comes first.
        {"duplicate id, out of place first",
         head + "<q7r:Model xmi:id=\"id1\"><Unparented xmi:type=\"q7r:Class\" xmi:id=\"id3\"/>"
                "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id3\"/></q7r:Model></xmi:XMI>",
         "duplicate xmi:id 'id3'"},
        {"duplicate id, in place first",
         head + "<q7r:Model xmi:id=\"id1\"><Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"/>"
                "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"/></q7r:Model></xmi:XMI>",
         "duplicate xmi:id 'id2'"},
        {"dangling id",
         head + "<q7r:Model xmi:id=\"id1\"><Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\" General=\"id9\"/></q7r:Model></xmi:XMI>",
         "no object has the xmi:id 'id9'"},
        {"wrong value",
         head + "<q7r:Model xmi:id=\"id1\"><Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\" IsAbstract=\"maybe\"/></q7r:Model></xmi:XMI>",
         "Cannot read 'maybe' as a Boolean"},
        {"doctype",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]><xmi:XMI xmi:version=\"2.1\"/>",
         "document type declaration"},
        {"missing href",
         head + "<q7r:Model xmi:id=\"id1\"><Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"><General href=\"gone.xmi#id1\"/></Unparented></q7r:Model></xmi:XMI>",
         "gone.xmi' (referred to by '"},
    };
    // One reader serves all cases, so a refused file must leave nothing behind in it. Most cases
    // use id1 again, and a remembered id would show up as a false duplicate.
    XmiReader reader{XmiReaderSettings()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(path("bad.xmi"), c.text);
        try {
            reader.read(path("bad.xmi"));
            ADD_FAILURE() << "read";
        } catch (const Q7R::Exception& e) {
            const std::string what = e.what();
            EXPECT_NE(std::string::npos, what.find(c.says)) << what;
            // The quote after the extension shows that a file name was quoted in the message:
            // bad.xmi, or gone.xmi for the missing href.
            EXPECT_NE(std::string::npos, what.find("xmi'")) << what;
        }
    }
    std::string deep = head;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    put(path("deep.xmi"), deep);
    EXPECT_THROW(reader.read(path("deep.xmi")), Q7R::Exception);  // not well-formed: never closed
    // Closes what the same string opened, so the text is now well-formed and only its depth of
    // 100000 elements can be the reason for refusing it.
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    deep += "</xmi:XMI>";
    put(path("deep.xmi"), deep);
    EXPECT_Q7R_ERROR(reader.read(path("deep.xmi")),
                     "Cannot read the XMI file '" + path("deep.xmi") + "': elements nested deeper than 512 levels");
}

TEST_F(SerializerTest, AnyIdsReadAsTheWrittenOnes) {
    // The same model twice: once with the ids a writer gives, once with
    // others (some in that form but out of place); a reference names the
    // second class either way.
    const std::string head =
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\" xmlns:xmi=\"x\" xmlns:q7r=\"y\">";
    // Gives a model with classes B, C and D, where C refers to general and D to C. Callers pass
    // B's id as general, so the links are the same whatever the ids are.
    auto model = [&](const char* a, const char* b, const char* c, const char* general) {
        return head + "<q7r:Model xmi:id=\"" + a + "\"><Unparented xmi:type=\"q7r:Class\" xmi:id=\"" + b +
               "\" Name=\"B\"/><Unparented xmi:type=\"q7r:Class\" xmi:id=\"" + c + "\" Name=\"C\" General=\"" +
               general + "\"/><Unparented xmi:type=\"q7r:Class\" xmi:id=\"x\" Name=\"D\" General=\"" + c +
               "\"/></q7r:Model></xmi:XMI>";
    };
    XmiReader reader{XmiReaderSettings()};
    XmiWriter writer{XmiWriterSettings()};
    put(path("plain.xmi"), model("id1", "id2", "id3", "id2"));
    ASSERT_TRUE(writer.write(path("plain.out.xmi"), Q7R::narrowCast<Q7R::Model>(reader.read(path("plain.xmi")))));
    const std::string plain = bytes(path("plain.out.xmi"));
    // In the first set B and C have swapped numbers, so a reader that took id3 to mean the third
    // object would link C to itself. In the last, id1 is B and not the model, and id99 lies beyond
    // the number of objects in the file.
    for (const auto& ids : std::vector<std::vector<const char*>>{
             {"m", "id3", "id2", "id3"}, {"id01", "id0", "id4", "id0"}, {"id2", "id1", "id99", "id1"}}) {
        SCOPED_TRACE(ids[0]);
        put(path("other.xmi"), model(ids[0], ids[1], ids[2], ids[3]));
        ASSERT_TRUE(writer.write(path("other.out.xmi"), Q7R::narrowCast<Q7R::Model>(reader.read(path("other.xmi")))));
        // Equal bytes mean that the reader resolved each reference to the same object and that the
        // writer numbered afresh instead of keeping the ids it was read with.
        EXPECT_EQ(plain, bytes(path("other.out.xmi")));
    }
}

TEST_F(SerializerTest, EveryPrefixOfAValidFileIsRefusedCleanly) {
    Q7R::Model m = richModel(path("whole.xmi"));
    ASSERT_TRUE(XmiWriter{XmiWriterSettings()}.write(path("whole.xmi"), m));
    const std::string whole = bytes(path("whole.xmi"));
    XmiReader reader{XmiReaderSettings()};
    // Tries the lengths 0, 64, 128 and so on. At least three bytes are always missing, so the
    // closing tag is damaged even if the file ends in a line break, which alone could be lost
    // without making it invalid.
    for (std::size_t cut = 0; cut + 2 < whole.size(); cut += 64) {
        put(path("cut.xmi"), whole.substr(0, cut));
        EXPECT_THROW(reader.read(path("cut.xmi")), Q7R::Exception) << cut;
    }
}

TEST_F(SerializerTest, ImmutableModelsAndObjectsAreWritten) {
    Q7R::Model m = richModel(path("uri.xmi"));
    XmiWriter writer{XmiWriterSettings()};
    // With no path given, the writer takes the model's URI as the file to write. A URI that names
    // no file, such as the urn below, makes it return false.
    EXPECT_TRUE(writer.write(Q7R::ImmutableModel(m)));
    EXPECT_TRUE(fs::exists(path("uri.xmi")));
    Q7R::Model noFile = Q7R::createModel(Q7R::String("urn:nowhere"));
    EXPECT_FALSE(writer.write(Q7R::ImmutableModel(noFile)));
    Q7R::Class a = makeNamed<Q7R::Class>(m, "solo");
    // Writes the one object as the content of the file, so the reader gives back a class and not a
    // model around it.
    ASSERT_TRUE(writer.writeObject(path("object.xmi"), a));
    XmiReader reader{XmiReaderSettings()};
    Q7R::Object back = reader.read(path("object.xmi"));
    EXPECT_EQ("Q7R.Class", back.getFullyQualifiedVplxTypeName());
    EXPECT_TRUE(Q7R::compare(a, back));
}

TEST_F(SerializerTest, LeakCheckerReportsWhatOutlivesItsScope) {
    Q7R::LeakChecker outer, other;
    // Ending a scope that was never begun is an error, not an operation without effect.
    EXPECT_Q7R_ERROR(outer.endTrackLifetime(), "endTrackLifetime without an open beginTrackLifetime scope");
    Q7R::Model m = Q7R::createModel();
    outer.beginTrackLifetime();
    other.beginTrackLifetime();
    Q7R::Class kept = makeNamed<Q7R::Class>(m, "kept");
    outer.beginTrackLifetime();
    { Q7R::Model gone = Q7R::createModel(); }
    outer.endTrackLifetime();
    // The inner scope reports only what was made inside it and is still alive: kept is older than
    // the scope, and gone has already been destroyed.
    EXPECT_TRUE(outer.lastReport().empty());
    outer.endTrackLifetime();
    // The outer scope covers kept, which still lives. The model m was made before any scope began,
    // so it is not listed.
    EXPECT_EQ(std::vector<std::string>{"Q7R.Class kept"}, outer.lastReport());
    // Scopes belong to their checker: outer has closed both of its own, and the one opened by
    // other is still there.
    EXPECT_EQ(1u, other.depth());
    other.endTrackLifetime();
    EXPECT_EQ(std::vector<std::string>{"Q7R.Class kept"}, other.lastReport());
}

} // namespace
