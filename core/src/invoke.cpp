// core/src/invoke.cpp - the compiled part of the generic invoker: method
// records and signatures, text and name conversions shared by every trait.
#include <q7r_bx/core/invoke.h>

#include <q7r/exception.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

namespace Q7R {
namespace bx {

GenericMethod::~GenericMethod() = default;

namespace detail {

vplx::factory::impl::MethodImpl* makeMethodRecord(const char* name, vplx::factory::MethodAttributes attributes,
                                                  bool functionForm, const char* argumentNames,
                                                  const char* outputType, const char* const* types,
                                                  std::size_t typeCount,
                                                  vplx::factory::impl::MethodImpl::InvokerFunction invoker) {
    // The function form comes from the createStatic factory and the method form from the
    // constructor. Both give the same kind of record, so the invoker and signature steps below
    // serve either one.
    vplx::factory::impl::MethodImpl* record =
        functionForm ? vplx::factory::impl::MethodImpl::createStatic(name, attributes, "")
                     : new vplx::factory::impl::MethodImpl(name, attributes, "");
    record->setInvoker(invoker);
    // The signature is written into the record itself. A null argumentNames becomes an empty
    // string, while outputType and types are passed on as they are.
    vplx::factory::impl::Invoker::createSignatureFromList(argumentNames != nullptr ? argumentNames : "", outputType,
                                                          types, typeCount, record->signature());
    return record;
}

// Returns false and leaves out untouched when the slot holds no text, so a caller can tell "not a
// text" from an empty text.
bool textFromHost(const vplx::Slot& in, std::string& out) {
    // By length: a text may hold NUL bytes, and they belong to it.
    if (!qvIsText(in.array())) return false;
    out.assign(qvGetTextData(in.array()), qvGetNumberOfElements(in.array()));
    return true;
}

// Keeps only what precedes the first NUL: the five characters "ab\0cd" come out as "ab". A text
// that starts with NUL gives an empty string and still returns true.
bool storedTextFromHost(const vplx::Slot& in, std::string& out) {
    if (!textFromHost(in, out)) return false;
    const std::size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
    return true;
}

bool isWholeName(std::string_view text) noexcept { return text.find('\0') == std::string_view::npos; }

// Returns only for a name without NUL; otherwise it raises NulInName with the kind's word and the
// text. The word is picked by the numeric value of kind, so kWords must follow the order of
// NameKind, and a new kind needs a word here.
void checkName(std::string_view text, NameKind kind) {
    if (isWholeName(text)) return;
    static constexpr const char* kWords[] = {"host function", "class", "file"};
    raise(Msg::NulInName, {kWords[static_cast<int>(kind)], Q7R::messageText(std::string(text))});
}

// There are two ways to fail: a slot that is not text returns false, while a text with a NUL
// inside does not return at all but raises through checkName.
bool nameFromHost(const vplx::Slot& in, std::string& out, NameKind kind) {
    if (!textFromHost(in, out)) return false;
    checkName(out, kind);
    return true;
}

// Passes the length along, so NUL bytes inside the text reach the host; terminatedTextToHost
// instead stops at the first one.
void textToHost(const std::string& text, vplx::Slot& out) { out.setArray(qvCreateStringN(text.data(), text.size())); }

void terminatedTextToHost(const std::string& text, vplx::Slot& out) { out.setArray(qvCreateString(text.c_str())); }

// The pointer leads into the string held by the info record, so it is good only while that string
// stays unchanged.
const char* referenceHostName(MetaclassId metaclass, bool isMutable) {
    const MetaclassInfo& info = metaclassInfo(metaclass);
    return isMutable ? info.hostName.c_str() : info.immutableHostName.c_str();
}

// The two flags place "Immutable" independently: for an element named "Class", an immutable
// element in a mutable sequence gives "Q7R.SequenceOfImmutableClass", and both immutable gives
// "Q7R.ImmutableSequenceOfImmutableClass".
const char* sequenceHostName(MetaclassId element, bool elementMutable, bool sequenceMutable) {
    // Built once per combination and kept for the process (signatures keep
    // the pointer).
    static std::map<std::tuple<MetaclassId, bool, bool>, std::string> names;
    auto key = std::make_tuple(element, elementMutable, sequenceMutable);
    auto it = names.find(key);
    if (it == names.end()) {
        std::string name = std::string("Q7R.") + (sequenceMutable ? "" : "Immutable") + "SequenceOf" +
                           (elementMutable ? "" : "Immutable") + metaclassInfo(element).name;
        // Map nodes do not move when others are inserted, so pointers returned earlier stay valid.
        // A container that relocates its strings would break them.
        it = names.emplace(key, std::move(name)).first;
    }
    return it->second.c_str();
}


} // namespace detail
} // namespace bx
} // namespace Q7R
