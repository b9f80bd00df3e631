// platform/q7r/include/q7r/serializer.h - XMI reading and writing of any
// model, generic over the metaclass table.
//
// File layout (one structure for every dialect; the dialect is a marker on
// the root):
//
//   <xmi:XMI xmi:version="2.1" xmlns:xmi=... xmlns:q7r=... q7r:format="Standard">
//     <q7r:Model xmi:id="id1" [uuid="..."] Name="..."> <!-- the model object -->
//       <OwnedComment xmi:type="q7r:Comment" xmi:id="id2" .../>  <!-- composite content, nested -->
//       <Unparented xmi:type="q7r:Class" xmi:id="id3" .../>       <!-- objects nothing contains -->
//     </q7r:Model>
//   </xmi:XMI>
//
// Ids are given in document order, so the same model always gives the same
// bytes. A value is an attribute (PreferAttributes, single-valued) or an
// element per value (<Name>text</Name>; <Name q7r:hex="..."/> for a text
// that XML cannot carry as it is); a reference inside the file is an id
// (attribute "id1 id2" or <P xmi:idref="id1"/>), a reference into another
// model an element <P href="other.xmi#id4"/> relative to the referring file.
// The stereotype a stereotype object instantiates is written as a reference
// named q7r:stereotype. Derived properties and a model's Uri are never
// written: a model read from a file has that file as its Uri.
#pragma once

#include <q7r/refs.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Q7R {
namespace Serializer {

namespace detail {
/// A value of one of the literal sets below: a 32-bit number, its text
/// from the set's FormatStrings; a number outside the set gives value 0.
template <class Literals>
class LiteralValue : public Literals {
public:
    using Format = typename Literals::Format;
    using LiteralSet = Literals;

    LiteralValue() noexcept = default;
    LiteralValue(Format format) noexcept : format_(format) {}
    explicit LiteralValue(std::int32_t value) noexcept
        : format_(value >= 0 && value < Literals::kCount ? static_cast<Format>(value) : Format()) {}
    Format getFormat() const noexcept { return format_; }
    const char* toString() const noexcept { return Literals::FormatStrings[format_]; }
    friend bool operator==(LiteralValue a, LiteralValue b) noexcept { return a.format_ == b.format_; }
    friend bool operator!=(LiteralValue a, LiteralValue b) noexcept { return a.format_ != b.format_; }

private:
    Format format_ = Format();
};

struct XmiFormatLiterals {
    enum Format : std::int32_t { Standard = 0, MagicDraw = 1, Rhapsody = 2 };
    static constexpr int kCount = 3;
    /// The literal names, by value.
    static const char* const FormatStrings[kCount];
};

struct XmiReferenceSchemeLiterals {
    enum Format : std::int32_t { Standard = 0, Extended = 1, Pack = 2, Export = 3, Any = 4 };
    static constexpr int kCount = 5;
    static const char* const FormatStrings[kCount];
};
/// What a writer keeps between its writes (defined with the writer).
struct WriteBuffers;
} // namespace detail

/// The XMI dialect.
class XmiFormat : public detail::LiteralValue<detail::XmiFormatLiterals> {
public:
    using LiteralValue::LiteralValue;
};

/// How references between models are written. Every scheme writes a path
/// relative to the referring file here.
class XmiReferenceScheme : public detail::LiteralValue<detail::XmiReferenceSchemeLiterals> {
public:
    using LiteralValue::LiteralValue;
};

class XmiReaderSettings {
public:
    /// The dialect assumed for a file that carries no marker (Standard).
    XmiFormat getInputFormat() const noexcept { return inputFormat_; }
    void setInputFormat(XmiFormat format) noexcept { inputFormat_ = format; }

private:
    XmiFormat inputFormat_;
};

class XmiWriterSettings {
public:
    XmiWriterSettings();
    ~XmiWriterSettings();
    XmiWriterSettings(const XmiWriterSettings&);
    XmiWriterSettings& operator=(const XmiWriterSettings&);

    /// "2.1" unless set.
    const std::string& getXmiVersion() const noexcept { return xmiVersion_; }
    void setXmiVersion(const std::string& version) { xmiVersion_ = version; }
    bool getPreferAttributes() const noexcept { return preferAttributes_; }
    void setPreferAttributes(bool prefer) noexcept { preferAttributes_ = prefer; }
    XmiFormat getOutputFormat() const noexcept { return outputFormat_; }
    void setOutputFormat(const XmiFormat& format) noexcept { outputFormat_ = format; }
    /// Kept for the settings' users; a file is flushed to disk before it
    /// replaces the target whatever this says.
    bool getAutoFlush() const noexcept { return autoFlush_; }
    void setAutoFlush(bool flush) noexcept { autoFlush_ = flush; }
    bool getSerializeUuid() const noexcept { return serializeUuid_; }
    void setSerializeUuid(bool serialize) noexcept { serializeUuid_ = serialize; }

private:
    std::string xmiVersion_;
    bool preferAttributes_ = false;
    XmiFormat outputFormat_;
    bool autoFlush_ = true;
    bool serializeUuid_ = false;
};

/// Reads XMI files into new models. Every refusal (a file that is missing,
/// not well-formed, has no XMI root, names an unknown metaclass or property,
/// has a duplicate or dangling id, a value of the wrong type, a DTD, too
/// deep a nesting or too large a size, or refers to a file that cannot be
/// read) raises an error naming the file and leaves nothing of it alive.
class XmiReader {
public:
    explicit XmiReader(const XmiReaderSettings& settings);
    ~XmiReader();
    XmiReader(const XmiReader&) = delete;
    XmiReader& operator=(const XmiReader&) = delete;

    /// The model the file holds (or, for a file holding one object, that
    /// object in a new model whose Uri is the file, which lives as long as
    /// the object does). A model read keeps alive the models its references
    /// lead into as long as it lives.
    Object read(const std::string& fileName);
    /// Reads the file's content into `model` (its objects join the model,
    /// the model's own values are set from the file); answers the model.
    Object update(const std::string& fileName, Model model);
    /// The models that the last read's file referred to (directly or
    /// through other referred files), in order of first reference.
    std::int32_t referredModelCount() const;
    /// Raises for an index outside 0 .. referredModelCount() - 1.
    Object getReferredModel(std::int32_t index) const;

    /// Largest file accepted, and deepest element nesting.
    static constexpr std::uint64_t kMaxFileBytes = 512ull << 20;
    static constexpr int kMaxDepth = 512;
    /// Most files one read may load (the file and those it refers to).
    static constexpr int kMaxFiles = 1024;

private:
    XmiReaderSettings settings_;
    std::vector<Model> referred_;
};

class XmiWriter {
public:
    explicit XmiWriter(const XmiWriterSettings& settings);
    ~XmiWriter();
    XmiWriter(const XmiWriter&) = delete;
    XmiWriter& operator=(const XmiWriter&) = delete;

    /// Writes the model to `fileName` through a temporary file beside it,
    /// flushed and then renamed over the target: false (and the target as it
    /// was, no temporary left) when any step fails. Only a regular file is
    /// replaced, and it keeps its mode; a path naming anything else (a pipe,
    /// a device, a directory) gives false. Raises for a null model.
    bool write(const std::string& fileName, Model model);
    /// The same to the file the model's Uri names; false when the Uri is no
    /// file path.
    bool write(const ImmutableModel& model);
    /// Writes one object and its composite content.
    bool writeObject(const std::string& fileName, const ImmutableObject& object);

private:
    XmiWriterSettings settings_;
    /// Lists as long as the model and the output buffer, kept so that each
    /// write reuses the memory of the one before.
    std::unique_ptr<detail::WriteBuffers> buffers_;
};

namespace testing {
/// Makes every following write fail once `bytes` bytes have gone into its
/// temporary file (negative: never, the default).
void failWritesAfter(long long bytes);
/// Makes every following fresh read of a file of at least `fromBytes`
/// bytes parse and read it a piece of about `pieceBytes` at a time, as a
/// large file is read; readInPieces(0, 0) gives back the defaults.
void readInPieces(std::size_t fromBytes, std::size_t pieceBytes);
/// How many reads in pieces have been given up for a read of the whole
/// document (a file refused, or one the pieces do not fit).
std::size_t piecesGivenUp();
} // namespace testing

} // namespace Serializer
} // namespace Q7R
