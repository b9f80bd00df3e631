// services/src/xmi.cpp - "Q7R.XmiFormat", "Q7R.XmiReferenceScheme", the two
// settings classes, "Q7R.XmiReader" and "Q7R.XmiWriter".
#include <q7r_bx/services/xmi.h>

#include <zr/zr.h>

#include <functional>
#include <map>
#include <string>

namespace Q7R {
namespace bx {

using Serializer::XmiFormat;
using Serializer::XmiReader;
using Serializer::XmiReaderSettings;
using Serializer::XmiReferenceScheme;
using Serializer::XmiWriter;
using Serializer::XmiWriterSettings;

namespace {

// ---- the two enumerations: one template over the library value ----

template <class E>
struct Literals;
template <>
struct Literals<XmiFormat> {
    // The order the name table is filled in.
    static constexpr XmiFormat::Format kOrder[] = {XmiFormat::Standard, XmiFormat::Rhapsody, XmiFormat::MagicDraw};
};
template <>
struct Literals<XmiReferenceScheme> {
    static constexpr XmiReferenceScheme::Format kOrder[] = {XmiReferenceScheme::Standard, XmiReferenceScheme::Extended,
                                                            XmiReferenceScheme::Pack, XmiReferenceScheme::Export,
                                                            XmiReferenceScheme::Any};
};

} // namespace

/// Byte-wise ordered, exact names; lookups make no copy.
template <class E>
E literalFromText(std::string_view text) {
    static const std::map<std::string, E, std::less<>> table = [] {
        std::map<std::string, E, std::less<>> t;
        for (auto value : Literals<E>::kOrder) t.emplace(E::FormatStrings[value], E(value));
        return t;
    }();
    const auto it = table.find(text);
    return it != table.end() ? it->second : E();
}
template XmiFormat literalFromText<XmiFormat>(std::string_view);
template XmiReferenceScheme literalFromText<XmiReferenceScheme>(std::string_view);

namespace {

template <class E, typename E::Format V>
E literal() {
    static const E value(V);
    return value;
}

template <class E>
void display(E value) {
    zrPrintf("%s\n", value.toString());
}

template <class E>
bool equal(E a, E b) {
    return a == b;
}
template <class E>
bool differ(E a, E b) {
    return a != b;
}

/// "disp", the literals by their own names (no flag: the function form makes
/// them static), "eq" and "ne"; descriptions are the records' and stay empty.
template <class E, typename E::Format... V>
void addEnumerationMembers(vplx::PLXClass* cls) {
    addStaticMethod(cls, "disp", &display<E>, methodFlagHidden());
    (addStaticMethod(cls, E::FormatStrings[V], &literal<E, V>), ...);
    addStaticMethod(cls, "eq", &equal<E>, methodFlagHidden());
    addStaticMethod(cls, "ne", &differ<E>, methodFlagHidden());
}

// ---- constructors and members ----

template <class T>
T* makeDefault() {
    return new T();
}

XmiReader* readerWithDefaults() { return new XmiReader(XmiReaderSettings()); }
XmiReader* readerWith(Bound<XmiReaderSettings> settings) { return new XmiReader(*settings); }
XmiWriter* writerWithDefaults() { return new XmiWriter(XmiWriterSettings()); }
XmiWriter* writerWith(Bound<XmiWriterSettings> settings) { return new XmiWriter(*settings); }

// A file name holding a NUL byte is refused whole (FileName) by the reader;
// the writer answers false for it and touches no file.
Object read(Bound<XmiReader> reader, FileName fileName) { return reader->read(fileName); }
Object update(Bound<XmiReader> reader, FileName fileName, Model model) {
    return reader->update(fileName, std::move(model));
}
std::int32_t referredModelCount(Bound<XmiReader> reader) { return reader->referredModelCount(); }
Object getReferredModel(Bound<XmiReader> reader, std::int32_t index) {
    // The host counts from 1; 0, negative numbers and numbers past the count
    // are refused here (index - 1 of the lowest number would overflow).
    const std::int32_t count = reader->referredModelCount();
    if (index < 1 || index > count) raise(Msg::ReferredModelIndex, {std::to_string(index), std::to_string(count)});
    return reader->getReferredModel(index - 1);
}

bool writeModel(Bound<XmiWriter> writer, std::string fileName, Model model) {
    if (!detail::isWholeName(fileName)) return false;
    return writer->write(fileName, std::move(model));
}
bool writeImmutableModel(Bound<XmiWriter> writer, ImmutableModel model) { return writer->write(model); }
bool writeObject(Bound<XmiWriter> writer, std::string fileName, ImmutableObject object) {
    if (!detail::isWholeName(fileName)) return false;
    return writer->writeObject(fileName, object);
}

} // namespace

XmiFormat formatFromText(std::string_view text) { return literalFromText<XmiFormat>(text); }
XmiReferenceScheme referenceSchemeFromText(std::string_view text) { return literalFromText<XmiReferenceScheme>(text); }

// ---- the classes ----

XmiReferenceSchemeWrapper::XmiReferenceSchemeWrapper()
    : ServiceClassInfo("XmiReferenceScheme",
                       "Specifies the URI scheme used by the XmiWriter to represent references between models") {}

void XmiReferenceSchemeWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    // "Standard", "Extended", "Pack": pathmap schemes (then relative URIs);
    // "Export": for importing by external tools; "Any".
    addEnumerationMembers<XmiReferenceScheme, XmiReferenceScheme::Standard, XmiReferenceScheme::Extended,
                          XmiReferenceScheme::Pack, XmiReferenceScheme::Export, XmiReferenceScheme::Any>(cls);
}

XmiFormatWrapper::XmiFormatWrapper()
    : ServiceClassInfo("XmiFormat", "Specifies the format used to serialize XMI input/output") {}

void XmiFormatWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    // One literal per dialect, each described by the dialect it writes.
    addEnumerationMembers<XmiFormat, XmiFormat::Standard, XmiFormat::MagicDraw, XmiFormat::Rhapsody>(cls);
}

XmiWriterSettingsWrapper::XmiWriterSettingsWrapper()
    : ServiceClassInfo("XmiWriterSettings", "Settings for the generic XMI Writer") {}

void XmiWriterSettingsWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addServiceConstructor(cls, &makeDefault<XmiWriterSettings>);
    addServiceProperty<&XmiWriterSettings::getXmiVersion, &XmiWriterSettings::setXmiVersion>(
        cls, "XmiVersion", "Version of XMI to be used during serialization", kPropertyText);
    addServiceProperty<&XmiWriterSettings::getPreferAttributes, &XmiWriterSettings::setPreferAttributes>(
        cls, "PreferAttributes", "Prefer to serialize reference properties as XML attributes instead of XML elements");
    addServiceProperty<&XmiWriterSettings::getOutputFormat, &XmiWriterSettings::setOutputFormat>(
        cls, "OutputFormat", "Specifies the format of the generated XMI files");
    addServiceProperty<&XmiWriterSettings::getAutoFlush, &XmiWriterSettings::setAutoFlush>(
        cls, "AutoFlush", "Automatically flush the output after every write");
    addServiceProperty<&XmiWriterSettings::getSerializeUuid, &XmiWriterSettings::setSerializeUuid>(
        cls, "SerializeUuid", "Serialize the Uuid attribute of each object");
}

XmiWriterWrapper::XmiWriterWrapper()
    : ServiceClassInfo("XmiWriter", "A generic writer that serializes any Q7R model into a XMI file") {}

void XmiWriterWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addServiceConstructor(cls, &writerWithDefaults);
    addServiceConstructor(cls, &writerWith);
    // "Serialize a model to the specified file"
    addServiceMethod(cls, "write", &writeModel, {}, "outputFileName, model");
    // "Serialize an immutable model to the location specified in the uri of the model"
    addServiceMethod(cls, "write", &writeImmutableModel, {}, "immutableModel");
    // "Serialize an object to the specified file"
    addServiceMethod(cls, "write", &writeObject);
}

XmiReaderSettingsWrapper::XmiReaderSettingsWrapper()
    : ServiceClassInfo("XmiReaderSettings", "Specifies a set of features to support on the XmiReader") {}

void XmiReaderSettingsWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addServiceConstructor(cls, &makeDefault<XmiReaderSettings>);
    addServiceProperty<&XmiReaderSettings::getInputFormat, &XmiReaderSettings::setInputFormat>(
        cls, "InputFormat", "Gets or sets the input format of the XMI file");
}

XmiReaderWrapper::XmiReaderWrapper()
    : ServiceClassInfo("XmiReader", "A generic reader that creates a Q7R model by reading a XMI file") {}

void XmiReaderWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addServiceConstructor(cls, &readerWithDefaults);
    addServiceConstructor(cls, &readerWith);
    // "Read the contents of a XMI file"
    addServiceMethod(cls, "read", &read, {}, "inputFileName");
    // "Update the model with the contents of the XMI file"
    addServiceMethod(cls, "update", &update, {}, "inputFileName, inputModel");
    // "Returns the number of models that are referred to by the model read from the XMI file"
    addServiceMethod(cls, "referredModelCount", &referredModelCount);
    // "Return the model corresponding to the argument index"
    addStaticMethod(cls, "getReferredModel", &getReferredModel, methodFlagHidden(), "index");
}

#define Q7RBX_XMI_CREATOR(Type)                                                          \
    void create##Type##ClassInfo(vplx::PLXPackage* package) {                            \
        createServiceClassInfo<Type##Wrapper>(package);                                  \
    }                                                                                    \
    void register##Type##Classes(vplx::PLXPackage* package) { create##Type##ClassInfo(package); }
Q7RBX_XMI_CREATOR(XmiReferenceScheme)
Q7RBX_XMI_CREATOR(XmiFormat)
Q7RBX_XMI_CREATOR(XmiWriterSettings)
Q7RBX_XMI_CREATOR(XmiWriter)
Q7RBX_XMI_CREATOR(XmiReaderSettings)
Q7RBX_XMI_CREATOR(XmiReader)
#undef Q7RBX_XMI_CREATOR

} // namespace bx
} // namespace Q7R
