// services/include/q7r_bx/services/xmi.h - the XMI host classes: the formats
// and reference schemes (values that cross as their texts), the reader and
// writer settings, the reader and the writer, over the library's Serializer.
//
// A format or scheme text that names none of the literals exactly stands for
// "Standard", wherever one is read from the host.
#pragma once

#include <q7r_bx/services/service_forms.h>

#include <q7r/serializer.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace Q7R {
namespace bx {

Serializer::XmiFormat formatFromText(std::string_view text);
Serializer::XmiReferenceScheme referenceSchemeFromText(std::string_view text);
/// The value named exactly `text`, else "Standard" (XmiFormat and
/// XmiReferenceScheme).
template <class E>
E literalFromText(std::string_view text);

/// Creators, one per class, and the service steps that call them.
void createXmiReferenceSchemeClassInfo(vplx::PLXPackage* package);
void createXmiFormatClassInfo(vplx::PLXPackage* package);
void createXmiWriterSettingsClassInfo(vplx::PLXPackage* package);
void createXmiWriterClassInfo(vplx::PLXPackage* package);
void createXmiReaderSettingsClassInfo(vplx::PLXPackage* package);
void createXmiReaderClassInfo(vplx::PLXPackage* package);

#define Q7RBX_XMI_BOUND(Type, HostName)                         \
    template <>                                                 \
    struct ServiceTraits<Serializer::Type> {                    \
        static constexpr const char* kHostName = HostName;      \
    };
Q7RBX_XMI_BOUND(XmiFormat, "Q7R.XmiFormat")
Q7RBX_XMI_BOUND(XmiReferenceScheme, "Q7R.XmiReferenceScheme")
Q7RBX_XMI_BOUND(XmiReaderSettings, "Q7R.XmiReaderSettings")
Q7RBX_XMI_BOUND(XmiWriterSettings, "Q7R.XmiWriterSettings")
Q7RBX_XMI_BOUND(XmiReader, "Q7R.XmiReader")
Q7RBX_XMI_BOUND(XmiWriter, "Q7R.XmiWriter")
#undef Q7RBX_XMI_BOUND

/// Class infos: each binds its library object (the formats bind none of
/// their own; a bound one is freed like the others).
#define Q7RBX_XMI_CLASS(Type)                                                       \
    class Type##Wrapper : public ServiceClassInfo<Serializer::Type> {               \
    public:                                                                         \
        Type##Wrapper();                                                            \
        void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override; \
    };
Q7RBX_XMI_CLASS(XmiReferenceScheme)
Q7RBX_XMI_CLASS(XmiFormat)
Q7RBX_XMI_CLASS(XmiWriterSettings)
Q7RBX_XMI_CLASS(XmiWriter)
Q7RBX_XMI_CLASS(XmiReaderSettings)
Q7RBX_XMI_CLASS(XmiReader)
#undef Q7RBX_XMI_CLASS

/// Formats and schemes cross as their texts.
template <class E>
struct ArgTraits<E, std::enable_if_t<std::is_base_of<Serializer::detail::LiteralValue<typename E::LiteralSet>, E>::value>> {
    static const char* typeName() { return "char vector"; }
    static bool fromHost(const vplx::Slot& in, E& out) {
        std::string text;
        out = detail::textFromHost(in, text) ? literalFromText<E>(text) : E();
        return true;
    }
};
template <class E>
struct ResultTraits<E, std::enable_if_t<std::is_base_of<Serializer::detail::LiteralValue<typename E::LiteralSet>, E>::value>> {
    static const char* typeName() { return "char vector"; }
    static void toHost(E value, vplx::Slot& out) { out.setArray(qvCreateString(value.toString())); }
};

} // namespace bx
} // namespace Q7R

namespace vplx {
namespace factory {
/// The format properties of the settings classes.
template <>
struct HostValueTraits<Q7R::Serializer::XmiFormat> {
    static const char* typeName() noexcept { return "char vector"; }
    static void toSlot(const Q7R::Serializer::XmiFormat& format, Slot& s) {
        Q7R::bx::ResultTraits<Q7R::Serializer::XmiFormat>::toHost(format, s);
    }
    static Q7R::Serializer::XmiFormat fromSlot(const Slot& s) {
        Q7R::Serializer::XmiFormat format;
        Q7R::bx::ArgTraits<Q7R::Serializer::XmiFormat>::fromHost(s, format);
        return format;
    }
};
} // namespace factory
} // namespace vplx
