// platform/vplx/run/src/interpreter.cpp - evaluation of script statements:
// name resolution, argument conversion by declared input type, host calls,
// expectations, and the clean-up and balance check after each script.
#include "interpreter.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>

#include <dfx/dfx.h>
#include <zr/live_counts.h>

#include "test_factory.h"

namespace vplx::run {
namespace {

/// A host call failed; `expect error` catches this, nothing else does
/// (print shows it as "error: <message>").
struct HostError {
    // Compared character for character with the message of an `expect error` statement, so a
    // prefix added here would break scripts that name the message.
    std::string message;
};

/// An expectation did not hold.
struct ExpectFailed {
    // Not a HostError, so an expectation that fails inside `expect error` still ends the script.
    std::string message;
};

bool isObjectArray(const Value& v) { return !v.isLiteral() && qvGetKind(v.array()) == qvKindObject; }

// Requires isObjectArray(v): the cast is unchecked. An array of several objects is represented by
// its first one, whose class then decides the member lookup.
PLXInterface* objectOf(const Value& v) {
    return static_cast<PLXInterface*>(qvGetObjectElement(v.array(), 0));
}

std::string describeValue(const Value& v) {
    if (v.isVoid()) return "no value";
    if (v.isLiteral()) return "the literal " + formatValue(v);
    return std::string(qvKindName(qvGetKind(v.array()))) + " " + formatValue(v);
}

// Both ends are inclusive. The 64-bit parameters hold the int32 and the uint32 limits alike, so a
// literal is compared before it is narrowed.
bool fitsInt(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

/// A literal passed where its own kind of array goes (array-typed inputs, or
/// a host call whose types the runner does not know).
host::Value literalAsArray(const Literal& l) {
    switch (l.kind) {
    case Literal::Kind::Integer:
        // 3 becomes an int32, while 3000000000 lies above 2147483647 and becomes a double instead
        // of wrapping.
        if (fitsInt(l.integer, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
            return host::Value::int32(static_cast<std::int32_t>(l.integer));
        return host::Value::real(static_cast<double>(l.integer));
    case Literal::Kind::Number: return host::Value::real(l.number);
    case Literal::Kind::Logical: return host::Value::logical(l.logical);
    case Literal::Kind::Text: return host::Value::text(l.text);
    case Literal::Kind::FunctionHandle: return host::Value(qvCreateFunctionHandle(l.text.c_str()));
    }
    return host::Value::empty();
}

/// The host functions scripts call by name: "recordCall" keeps every call's
/// inputs (a reference of each) and the number of outputs asked for, and
/// fills no output; "raiseError" refuses every call with kRaisedText.
constexpr const char* kRecordFunction = "recordCall";
constexpr const char* kRaiseFunction = "raiseError";
constexpr const char* kRaisedText = "raiseError refused the call";

struct RecordedCall {
    int outputCount = 0;
    std::vector<Value> inputs;
};

// One list for the whole process, because the registered callbacks capture nothing and so cannot
// reach an Interpreter. cleanUp empties it, which is why call numbers start at 1 again in the next
// script.
std::vector<RecordedCall>& recordedCalls() {
    static std::vector<RecordedCall> calls;
    return calls;
}

void registerScriptFunctions() {
    dfx::registerFunction(kRecordFunction, [](int outputCount, qvArray**, int inputCount, qvArray* inputs[]) {
        RecordedCall call;
        call.outputCount = outputCount;
        // The shared reference keeps the input readable after the callback returns. Input order is
        // kept, so recordedInput(n, k) can read inputs[k - 1].
        for (int i = 0; i < inputCount; ++i) call.inputs.push_back(Value::adopt(qvShareArray(inputs[i])));
        recordedCalls().push_back(std::move(call));
    });
    dfx::registerFunction(kRaiseFunction, [](int, qvArray**, int, qvArray**) {
        throw std::runtime_error(kRaisedText);
    });
}

/// A whole-number literal argument of a builtin, at least 1.
std::size_t positionArgument(const Value& v, const char* builtin) {
    // The test for a literal comes first, since literal() is read right after it. A value from the
    // host is refused even if it is a whole number, but the result of calls() is an Integer
    // literal and passes once a call was recorded.
    if (!v.isLiteral() || v.literal().kind != Literal::Kind::Integer || v.literal().integer < 1)
        throw ScriptError(std::string(builtin) + " takes positions from 1, got " + describeValue(v));
    return static_cast<std::size_t>(v.literal().integer);
}

}  // namespace

// lookup and packages are filled once and serve one script after another, while vars and assigned
// belong to the running script and are emptied by cleanUp. A line goes from run through execute to
// eval, and from there to call, getProperty or a builtin. Failures travel as exceptions:
// ScriptError for a mistake in the script, HostError for a refusal by the host, ExpectFailed for
// an expectation.
struct Interpreter::Impl {
    std::ostream& out;
    std::ostream& err;
    ClassLookup lookup;
    // Keyed by package name. The candidates of package functions point into these descriptions, so
    // an entry must not be replaced or erased while a call is being prepared.
    std::map<std::string, host::PackageDesc> packages;
    std::map<std::string, Value> vars;
    // Variable names, least recently assigned first: the clean-up deletes in
    // reverse, so what was made last (parts) goes before what it belongs to.
    std::vector<std::string> assigned;
    bool transcript = false;

    Impl(std::ostream& o, std::ostream& e) : out(o), err(e) { registerScriptFunctions(); }

    /// Transcript mode: each statement echoed as "> statement" before what
    /// it prints, comments and blank lines as they are, so a reader sees
    /// which line printed what.
    void echo(const std::string& line) {
        // The carriage return counts as blank, so files with CRLF line ends echo cleanly: "  x = 1
        // \r" prints as "> x = 1". A comment loses its indentation but keeps what trails it.
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) out << '\n';
        else if (line[first] == '#') out << line.substr(first) << '\n';
        else out << "> " << line.substr(first, line.find_last_not_of(" \t\r") - first + 1) << '\n';
        out.flush();  // before a failure report on err
    }

    // --- values coming from the host ---------------------------------------

    Value resultOf(host::CallResult& r) {
        // The failure is tested before the outputs, so an error is not taken for a call without a
        // value. Such a call gives a void Value, which each user of the result has to handle.
        if (!r.ok) throw HostError{r.error};
        if (r.outputs.empty() || !r.outputs[0]) return Value();
        // release gives up the array and adopt takes it over, so it has one owner throughout.
        // Outputs after the first stay in r and go with it.
        return Value::adopt(r.outputs[0].release());
    }

    // --- conversion of inputs ----------------------------------------------

    /// The value as the input of the given declared type. Literals convert
    /// by that type; arrays pass unchanged (the host judges them).
    host::Value toInput(const Value& v, const std::string& type, const std::string& where) {
        // Void is ruled out before the array or the literal is read. where names the input in the
        // message, for example "argument 2 of 'f' of 'P.C'".
        if (v.isVoid()) throw ScriptError(where + " has no value");
        if (!v.isLiteral()) return host::Value(qvShareArray(v.array()));
        const Literal& l = v.literal();
        SlotKind kind = slotKindOf(PLXNameID(type));
        // raw marks a recognised slot that does not take an array. A text literal there is a
        // mistake in the script and is reported as such, so `expect error` cannot swallow it.
        bool raw = !slotKindIsArray(kind) && kind != SlotKind::None;
        if (raw && l.kind == Literal::Kind::Text)
            throw ScriptError(where + " is a text, but the input is " + (type[0] == 'i' || type[0] == 'u' ? "an " : "a ") +
                              type);
        switch (kind) {
        case SlotKind::Int32:
        case SlotKind::UInt32:
            if (l.kind == Literal::Kind::Integer) {
                bool is32 = kind == SlotKind::Int32;
                // The bounds depend on the slot: -1 is refused for uint32 but taken for int32, and
                // 4294967295 the other way round. Without the check the casts below would change
                // the number silently.
                std::int64_t lo = is32 ? std::numeric_limits<std::int32_t>::min() : 0;
                std::int64_t hi = is32 ? std::numeric_limits<std::int32_t>::max()
                                       : std::numeric_limits<std::uint32_t>::max();
                if (!fitsInt(l.integer, lo, hi))
                    throw ScriptError(where + ": " + std::to_string(l.integer) + " is out of range for " + type);
                return is32 ? host::Value::int32(static_cast<std::int32_t>(l.integer))
                            : host::Value::uint32(static_cast<std::uint32_t>(l.integer));
            }
            break;  // a number or a logical: the host decides whether it fits
        case SlotKind::Double:
        case SlotKind::Single:
            // The literal 3 goes out as the double 3.0; literalAsArray would have made it an
            // int32. Both floating kinds are handed over as a double.
            if (l.kind == Literal::Kind::Integer) return host::Value::real(static_cast<double>(l.integer));
            if (l.kind == Literal::Kind::Number) return host::Value::real(l.number);
            break;
        default: break;
        }
        // What no case converted goes as its own kind: 2.5 for an int32 input is passed on as the
        // double 2.5, for the host to accept or refuse.
        return literalAsArray(l);
    }

    // Evaluates from left to right and stops at the first exception, so the host calls made inside
    // arguments happen in the written order.
    std::vector<Value> evalArgs(const std::vector<ExprPtr>& args) {
        std::vector<Value> values;
        values.reserve(args.size());
        for (const ExprPtr& a : args) values.push_back(eval(*a));
        return values;
    }

    // Builds the count part of the wrong-argument message. On an instance call, instance overloads
    // with 1 and 3 declared inputs, the object included, give "0 or 2"; a variable-input one with
    // 2 adds " or at least 1". The set sorts the counts and drops repeats.
    static std::string countText(const std::vector<ChosenMethod>& cands, bool instanceCall) {
        std::set<std::size_t> counts;
        std::optional<std::size_t> least;  // of the variable-input overloads
        for (const ChosenMethod& c : cands) {
            std::size_t n = c.desc->inputs.size();
            if (instanceCall && !c.desc->isStatic && n > 0) --n;  // the object is not an argument
            // The smallest bound is enough, since "at least 1" covers "at least 3".
            if (c.desc->variableInputs) least = least ? std::min(*least, n) : n;
            else counts.insert(n);
        }
        std::string text;
        for (std::size_t n : counts) text += (text.empty() ? "" : " or ") + std::to_string(n);
        if (least) text += (text.empty() ? "" : " or ") + std::string("at least ") + std::to_string(*least);
        return text;
    }

    /// Chooses the overload, converts the inputs and calls the host.
    /// object is the receiver of an instance call (null for a class path).
    Value call(const std::string& where, const std::string& className, const std::string& method,
               const std::vector<ChosenMethod>& cands, const Value* object, const std::vector<Value>& args,
               bool isFunction, bool isConstructor) {
        // Two views of the same arguments: an instance overload counts the object as its first
        // input, a static one does not. The pointers refer to object and args, so neither may
        // change until the inputs are converted.
        std::vector<const Value*> withObject, plain;
        if (object) withObject.push_back(object);
        for (const Value& a : args) {
            withObject.push_back(&a);
            plain.push_back(&a);
        }
        // A class path has no receiver, so both lists are the plain one. An instance method called
        // this way must be given its object as the first written argument.
        std::optional<ChosenMethod> chosen = lookup.choose(cands, object ? withObject : plain, plain);
        if (!chosen)
        {
            std::string counts = countText(cands, object != nullptr);
            throw ScriptError("wrong argument count: " + where + " takes " + counts +
                              (counts == "1" || counts == "at least 1" ? " argument" : " arguments") + (object ? " besides the object" : "") +
                              ", got " + std::to_string(args.size()));
        }
        const host::MethodDesc& desc = *chosen->desc;
        // A static method reached through an object is called without it; passing the object would
        // shift the inputs by one place.
        bool passObject = object && !desc.isStatic;
        std::vector<host::Value> owned;
        if (passObject) owned.push_back(host::Value(qvShareArray(object->array())));
        for (std::size_t i = 0; i < args.size(); ++i) {
            // With the receiver in front, the first written argument fills declared input 1,
            // otherwise input 0. Arguments beyond the declared inputs of a variable-input
            // signature have no type and go as "any".
            std::size_t slot = i + (passObject ? 1 : 0);
            std::string type = slot < desc.inputs.size() ? desc.inputs[slot].type : "any";
            owned.push_back(toInput(args[i], type, "argument " + std::to_string(i + 1) + " of " + where));
        }
        std::vector<qvArray*> inputs;
        // inputs borrows from owned, which must stay alive until the host call has returned.
        for (host::Value& v : owned) inputs.push_back(v.get());
        host::CallOptions options;
        // Names the overload whose types guided the conversion, so the host does not choose
        // another one from the converted inputs.
        options.overload = chosen->overload;
        // For a package function, className holds the package name. A constructor needs no method
        // name, as the class identifies it.
        host::CallResult r = isFunction      ? host::callFunction(className, method, inputs, options)
                             : isConstructor ? host::construct(className, inputs, options)
                                             : host::invoke(className, method, inputs, options);
        return resultOf(r);
    }

    /// A call on something the runner cannot type (not a registered class):
    /// inputs go as their own kinds and the host answers.
    Value untypedCall(const Value& object, const std::string& method, const std::vector<Value>& args) {
        // With no declared types at hand, the literal 5 goes as an int32 even where the method
        // takes a double. The host finds the method and judges the inputs by itself.
        std::vector<host::Value> owned;
        for (const Value& a : args) {
            if (a.isVoid()) throw ScriptError("an argument of '" + method + "' has no value");
            owned.push_back(a.isLiteral() ? literalAsArray(a.literal()) : host::Value(qvShareArray(a.array())));
        }
        std::vector<qvArray*> inputs;
        for (host::Value& v : owned) inputs.push_back(v.get());
        host::CallResult r = host::callMethod(object.array(), method, inputs);
        return resultOf(r);
    }

    // --- expressions -------------------------------------------------------

    Value callOn(const Value& object, const Segment& seg) {
        // The arguments are evaluated before the receiver is looked at, so an error in an argument
        // is the one reported when both are wrong.
        std::vector<Value> args = evalArgs(seg.args);
        if (object.isVoid()) throw ScriptError("'." + seg.name + "(...)' on no value");
        if (object.isLiteral()) throw ScriptError("'." + seg.name + "(...)' needs a host object, got " + describeValue(object));
        if (!isObjectArray(object)) return untypedCall(object, seg.name, args);
        // A deleted receiver: the host refuses the call, static methods
        // included (they would otherwise run without the object).
        if (objectOf(object)->isDeleted()) return untypedCall(object, seg.name, args);
        std::string cls = objectOf(object)->getClassName().c_str();
        if (!lookup.describe(cls)) return untypedCall(object, seg.name, args);
        std::vector<ChosenMethod> cands = lookup.candidates(cls, seg.name);
        // A ScriptError, so a misspelt method name is not accepted by `expect error` as if the
        // host had refused the call.
        if (cands.empty()) throw ScriptError("unknown method '" + seg.name + "' of class '" + cls + "'");
        return call("'" + seg.name + "' of '" + cls + "'", cls, seg.name, cands, &object, args, false, false);
    }

    Value getProperty(const Value& object, const std::string& name) {
        if (object.isVoid() || object.isLiteral())
            throw ScriptError("property '" + name + "' needs a host object, got " + describeValue(object));
        if (isObjectArray(object)) {
            std::string cls = objectOf(object)->getClassName().c_str();
            // An unknown name is reported here when the class can be described. If it cannot, or
            // the value holds no objects, the host answers for itself.
            if (lookup.describe(cls) && !lookup.property(cls, name))
                throw ScriptError("unknown property '" + name + "' of class '" + cls + "'");
        }
        host::CallResult r = host::getProperty(object.array(), name);
        return resultOf(r);
    }

    void setProperty(const Value& object, const std::string& name, const Value& value) {
        if (object.isVoid() || object.isLiteral())
            throw ScriptError("property '" + name + "' needs a host object, got " + describeValue(object));
        // "any" stays in force when no declaration is at hand, and a literal then goes as its own
        // kind. With a declared type "double", the literal 3 is sent as 3.0.
        std::string type = "any";
        if (isObjectArray(object)) {
            std::string cls = objectOf(object)->getClassName().c_str();
            if (lookup.describe(cls)) {
                std::optional<FoundProperty> p = lookup.property(cls, name);
                if (!p) throw ScriptError("unknown property '" + name + "' of class '" + cls + "'");
                type = p->desc->type;
            }
        }
        host::Value input = toInput(value, type, "the value of '" + name + "'");
        host::CallResult r = host::setProperty(object.array(), name, input.get());
        // Called for its exception on failure; whatever value it gives is dropped.
        resultOf(r);
    }

    /// head.a.b.method(args)...: a class path, a constructor or a package function.
    Value evalPath(const Expr& e) {
        // Finds the first call in the path. For P.q.C.f(1).x the head is P and the segments are q,
        // C, f and x, so callAt is 2, names is P, q, C and full is "P.q.C.f". The segment x is
        // left for the end.
        std::size_t callAt = 0;
        while (callAt < e.segments.size() && !e.segments[callAt].isCall) ++callAt;
        if (callAt == e.segments.size()) throw ScriptError("unknown variable '" + e.head + "'");
        std::vector<std::string> names{e.head};
        for (std::size_t i = 0; i < callAt; ++i) names.push_back(e.segments[i].name);
        const Segment& callSeg = e.segments[callAt];
        // Joins the first n names and needs n >= 1, since names[0] is always part of it.
        auto join = [&](std::size_t n) {
            std::string s = names[0];
            for (std::size_t i = 1; i < n; ++i) s += "." + names[i];
            return s;
        };
        // Evaluated before the path is resolved, so an error in an argument comes ahead of an
        // unknown class or function.
        std::vector<Value> args = evalArgs(callSeg.args);
        Value result;
        std::string full = join(names.size()) + "." + callSeg.name;
        // The whole dotted name a class: its constructor.
        if (isUsableClass(full)) {
            std::vector<ChosenMethod> cands = constructorCandidates(full);
            if (cands.empty()) throw ScriptError("class '" + full + "' has no constructor");
            // The full class name is passed as the method name too, because constructors are
            // registered under it. There is no receiver, so the arguments match the declared
            // inputs one to one.
            result = call("the constructor of '" + full + "'", full, full, cands, nullptr, args, false, true);
        } else {
            // Tries the longest prefix first, so class P.C.D is preferred to P.C. Zero means that
            // no prefix is a class, and the names are then taken as a package.
            std::size_t n = names.size();
            while (n > 0 && !isUsableClass(join(n))) --n;
            if (n > 0) {
                std::string cls = join(n);
                // Names were left over between the class and the call: with class P.C, the path
                // P.C.x.f() reports that 'P.C' has no member 'x'.
                if (n < names.size())
                    throw ScriptError("class '" + cls + "' has no member '" + names[n] + "'");
                std::vector<ChosenMethod> cands = lookup.candidates(cls, callSeg.name);
                if (cands.empty()) throw ScriptError("unknown method '" + callSeg.name + "' of class '" + cls + "'");
                result = call("'" + callSeg.name + "' of '" + cls + "'", cls, callSeg.name, cands, nullptr, args,
                              false, false);
            } else {
                std::string pkg = join(names.size());
                auto p = packages.find(pkg);
                if (p == packages.end()) {
                    // A single name may just as well be a mistyped variable, so the message
                    // mentions both; a dotted one can no longer be a variable.
                    if (names.size() == 1) throw ScriptError("unknown variable or class '" + pkg + "'");
                    throw ScriptError("unknown class '" + pkg + "'");
                }
                std::vector<ChosenMethod> cands = functionCandidates(p->second, callSeg.name);
                if (cands.empty())
                    throw ScriptError("unknown function '" + callSeg.name + "' of package '" + pkg + "'");
                result = call("'" + pkg + "." + callSeg.name + "'", pkg, callSeg.name, cands, nullptr, args, true,
                              false);
            }
        }
        // The segments up to and including the call are used up; the rest work on its result, as
        // they do on a variable.
        return applySegments(std::move(result), e.segments, callAt + 1);
    }

    /// Whether the host knows the class; a known class that cannot be
    /// initialised is the host's error, not an unknown name.
    bool isUsableClass(const std::string& cls) {
        if (!host::hasClass(cls)) return false;
        // A HostError, so a script can test a failing class initialisation with `expect error`.
        if (!lookup.describe(cls)) throw HostError{host::lastError()};
        return true;
    }

    /// The constructors of a class: its own methods named by its full name.
    std::vector<ChosenMethod> constructorCandidates(const std::string& cls) {
        // Call it after isUsableClass has returned true: the description is then kept in lookup
        // and the pointer is not null. The superclass chain is left out, since a superclass
        // constructor does not make a cls.
        return sameNamedMethods(cls, lookup.describe(cls)->methods, cls);
    }

    // Each segment works on the result of the one before, and from skips those the caller has
    // used. With none left the value comes back unchanged. A void result is accepted at the end of
    // the chain but refused by the next segment.
    Value applySegments(Value cur, const std::vector<Segment>& segments, std::size_t from) {
        for (std::size_t i = from; i < segments.size(); ++i) {
            const Segment& s = segments[i];
            cur = s.isCall ? callOn(cur, s) : getProperty(cur, s.name);
        }
        return cur;
    }

    // The reference points into vars and is good until the name is assigned again or cleanUp runs.
    const Value& variable(const std::string& name) {
        auto it = vars.find(name);
        if (it == vars.end()) throw ScriptError("unknown variable '" + name + "'");
        return it->second;
    }

    Value eval(const Expr& e) {
        switch (e.kind) {
        case Expr::Kind::Literal: return Value(e.literal);
        case Expr::Kind::Array: return evalArray(e);
        case Expr::Kind::Builtin: return applySegments(evalBuiltin(e), e.segments, 0);
        case Expr::Kind::Chain:
            // A variable hides a class or package whose path starts with the same name.
            if (vars.count(e.head)) return applySegments(variable(e.head), e.segments, 0);
            return evalPath(e);
        }
        return Value();
    }

    // Joins the items into one flat array: if a holds one object and b two, the array of a and b
    // has three elements. items keeps the source arrays alive while the bare object pointers are
    // collected.
    Value evalArray(const Expr& e) {
        std::vector<Value> items = evalArgs(e.items);
        std::vector<qvObject*> objects;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Value& v = items[i];
            // An empty array is refused here as well, because its kind is not that of an object
            // array.
            if (!isObjectArray(v))
                throw ScriptError("array element " + std::to_string(i + 1) + " is not a host object but " +
                                  describeValue(v));
            for (std::size_t k = 0, n = qvGetNumberOfElements(v.array()); k < n; ++k)
                objects.push_back(qvGetObjectElement(v.array(), k));
        }
        // No items give the empty array, so qvCreateObjectArray is not called with a count of
        // zero.
        return Value::adopt(objects.empty() ? qvCreateEmptyArray()
                                            : qvCreateObjectArray(objects.data(), objects.size()));
    }

    /// calls(), recordedInput(n, k), recordedOutputs(n): what "recordCall"
    /// was given since the script began (calls and inputs count from 1).
    Value evalRecorded(const Expr& e, const std::vector<Value>& args) {
        const std::vector<RecordedCall>& calls = recordedCalls();
        // The number of arguments identifies the builtin from here on: 0 is calls, 1 is
        // recordedOutputs, 2 is recordedInput. It is checked before args[0] and args[1] are read.
        const std::size_t wanted = e.head == "calls" ? 0 : e.head == "recordedInput" ? 2 : 1;
        if (args.size() != wanted)
            throw ScriptError(e.head + " takes " + std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s") +
                              ", got " + std::to_string(args.size()));
        Literal number;
        number.kind = Literal::Kind::Integer;
        if (wanted == 0) {
            number.integer = static_cast<std::int64_t>(calls.size());
            return Value(number);
        }
        const std::size_t n = positionArgument(args[0], e.head.c_str());
        if (n > calls.size())
            throw ScriptError(e.head + ": call " + std::to_string(n) + " of " + kRecordFunction + " was not made (" +
                              std::to_string(calls.size()) + " so far)");
        const RecordedCall& call = calls[n - 1];
        if (wanted == 1) {
            number.integer = call.outputCount;
            return Value(number);
        }
        const std::size_t k = positionArgument(args[1], e.head.c_str());
        // k counts from 1, so it may equal the number of inputs; for a call with 2 inputs, 3 is
        // refused.
        if (k > call.inputs.size())
            throw ScriptError(e.head + ": call " + std::to_string(n) + " had " + std::to_string(call.inputs.size()) +
                              " inputs, not " + std::to_string(k));
        return call.inputs[k - 1];
    }

    Value evalBuiltin(const Expr& e) {
        std::vector<Value> args = evalArgs(e.items);
        // Names are told apart one after another and whatever is left is treated as make, so a
        // further builtin has to be handled above that part.
        if (e.head == "calls" || e.head == "recordedInput" || e.head == "recordedOutputs") return evalRecorded(e, args);
        if (e.head == "classof") {
            if (args.size() != 1) throw ScriptError("classof takes 1 argument, got " + std::to_string(args.size()));
            const Value& v = args[0];
            if (v.isVoid() || v.isLiteral()) throw ScriptError("classof needs a value from the host, got " + describeValue(v));
            Literal l;
            l.kind = Literal::Kind::Text;
            // An object array answers with the class of its first element, other arrays with the
            // name of their kind. Literals were refused above, as they have no array to ask.
            l.text = isObjectArray(v) ? objectOf(v)->getClassName().c_str() : qvKindName(qvGetKind(v.array()));
            return Value(l);
        }
        // applyStereotype(stereotype, element)
        if (e.head == "applyStereotype") {
            if (args.size() != 2 || !isObjectArray(args[0]) || !isObjectArray(args[1]))
                throw ScriptError("applyStereotype takes a stereotype and a class object");
            std::string error;
            qvArray* applied = applyTestStereotype(args[0].array(), args[1].array(), &error);
            if (!applied) {
                // rfind with position 0 tests for a prefix. A factory that is unavailable becomes
                // a ScriptError, so `expect error` does not pass on it; other failures count as
                // the host's.
                if (error.rfind(kMakeUnavailable, 0) == 0) throw ScriptError(error);
                throw HostError{error};
            }
            return Value::adopt(applied);
        }
        // make("<Metaclass>"[, model])
        if (args.empty() || args.size() > 2)
            throw ScriptError("make takes 1 or 2 arguments, got " + std::to_string(args.size()));
        std::string metaclass;
        // The name may be written as a literal or come from the host as a text array, for instance
        // out of a property.
        if (args[0].isLiteral() && args[0].literal().kind == Literal::Kind::Text) metaclass = args[0].literal().text;
        else if (!args[0].isLiteral() && qvIsText(args[0].array())) metaclass = host::Value(qvShareArray(args[0].array())).text();
        else throw ScriptError("make needs a metaclass name as its first argument, got " + describeValue(args[0]));
        qvArray* model = nullptr;
        if (args.size() == 2) {
            // The second argument may be an empty array, which is passed on as it is. Leaving the
            // argument out passes a null model instead.
            if (!isObjectArray(args[1]) && !(!args[1].isLiteral() && qvGetKind(args[1].array()) == qvKindEmpty))
                throw ScriptError("make needs a model as its second argument, got " + describeValue(args[1]));
            model = args[1].array();
        }
        std::string error;
        qvArray* made = makeTestObject(metaclass, model, &error);
        if (!made) {
            if (error.rfind(kMakeUnavailable, 0) == 0) throw ScriptError(error);
            throw HostError{error};
        }
        return Value::adopt(made);
    }

    // --- statements --------------------------------------------------------

    void execute(const Statement& st) {
        // Returning normally means success; any failure leaves as an exception. ExpectError builds
        // on this by running its inner statement through the same function.
        switch (st.kind) {
        case Statement::Kind::Empty: return;
        case Statement::Kind::Assign: {
            // Evaluated before the variable changes, so x = x.next() reads the old x, and a
            // failing statement leaves the old value in place.
            Value v = eval(*st.subject);
            if (v.isVoid()) throw ScriptError("nothing to assign to '" + st.name + "': the call gives no value");
            vars[st.name] = std::move(v);
            // Moves a reassigned name to the end: after assigning a, b and a again the order is b,
            // a, and cleanUp starts with a. An object held by nothing but the old value is no
            // longer seen by cleanUp.
            assigned.erase(std::remove(assigned.begin(), assigned.end(), st.name), assigned.end());
            assigned.push_back(st.name);
            return;
        }
        case Statement::Kind::SetProperty: {
            // The object expression runs before the value expression, which matters when both call
            // the host.
            Value object = eval(*st.subject);
            Value value = eval(*st.other);
            setProperty(object, st.name, value);
            return;
        }
        case Statement::Kind::Print: {
            std::string text;
            // A host error becomes the printed text and the script goes on. The ScriptError for a
            // void value is not caught here and ends the script.
            try {
                Value v = eval(*st.subject);
                if (v.isVoid()) throw ScriptError("nothing to print: the call gives no value");
                text = formatValue(v);
            } catch (HostError& e) {
                text = "error: " + e.message;
            }
            out << text << '\n' << std::flush;
            return;
        }
        // The one statement that accepts a call without a value.
        case Statement::Kind::Eval: eval(*st.subject); return;
        case Statement::Kind::ExpectEqual: {
            Value a = eval(*st.subject);
            Value b = eval(*st.other);
            if (a.isVoid() || b.isVoid()) throw ScriptError("expect compares values, but a call gives no value");
            // Equality is that of the formatted texts, not of types: an int32 and a double that
            // print alike are equal. The first expression is the value under test, the second the
            // expected one.
            std::string sa = formatValue(a), sb = formatValue(b);
            // Throws when the texts are equal but should differ, or differ but should be equal;
            // one comparison serves both forms.
            if ((sa == sb) == st.negated)
                throw ExpectFailed{st.negated ? "expected a value other than " + sb
                                              : "expected " + sb + ", got " + sa};
            return;
        }
        case Statement::Kind::ExpectSame: {
            Value a = eval(*st.subject);
            Value b = eval(*st.other);
            if (!isObjectArray(a) || !isObjectArray(b))
                throw ScriptError("'is' compares host objects, got " + describeValue(a) + " and " + describeValue(b));
            // Compares identity, element by element and in order. Lengths come first, so the loop
            // does not read past the shorter array.
            bool same = qvGetNumberOfElements(a.array()) == qvGetNumberOfElements(b.array());
            for (std::size_t i = 0; same && i < qvGetNumberOfElements(a.array()); ++i)
                same = qvGetObjectElement(a.array(), i) == qvGetObjectElement(b.array(), i);
            if (same == st.negated)
                throw ExpectFailed{st.negated ? "expected different host objects, both are " + formatValue(a)
                                              : "expected the same host object, got " + formatValue(a) + " and " +
                                                    formatValue(b)};
            return;
        }
        case Statement::Kind::ExpectError: {
            try {
                // A HostError alone satisfies the statement; a ScriptError or a failed inner
                // expectation passes through. An inner print turns the host error into output and
                // so counts as a success of the call.
                execute(*st.inner);
            } catch (HostError& e) {
                // Without a given message any host error will do; with one, the whole text has to
                // match.
                if (st.hasMessage && e.message != st.message)
                    throw ExpectFailed{"expected host error " + quoteText(st.message) + ", got " + quoteText(e.message)};
                return;
            }
            throw ExpectFailed{st.hasMessage ? "expected host error " + quoteText(st.message) + ", but the call succeeded"
                                             : "expected a host error, but the call succeeded"};
        }
        case Statement::Kind::Delete: {
            // The variable keeps its array after the deletion, so later statements can check how
            // the host treats a deleted object. cleanUp skips it by its isDeleted state.
            const Value& v = variable(st.name);
            if (!isObjectArray(v))
                throw ScriptError("delete needs a host object, '" + st.name + "' holds " + describeValue(v));
            if (!host::deleteObject(v.array())) throw HostError{host::lastError()};
            return;
        }
        }
    }

    // --- scripts -----------------------------------------------------------

    /// Deletes every host object the script's variables still hold and that
    /// is not deleted yet (each once), then drops every value. Answers the
    /// first failure.
    std::string cleanUp() {
        std::string failure;
        std::set<qvObject*> done;
        for (auto name = assigned.rbegin(); name != assigned.rend(); ++name) {
            const Value& v = vars[*name];
            if (!isObjectArray(v)) continue;
            for (std::size_t i = 0, n = qvGetNumberOfElements(v.array()); i < n; ++i) {
                qvObject* object = qvGetObjectElement(v.array(), i);
                // isDeleted is asked at this moment, not beforehand, because an earlier deletion
                // in this loop may have taken this object along. done covers an object held by
                // several variables or twice in one array.
                if (static_cast<PLXInterface*>(object)->isDeleted() || !done.insert(object).second) continue;
                // Wraps the single object so that the rest of the variable's array is not deleted
                // with it. The wrapper belongs to this loop and is destroyed whether or not the
                // deletion worked.
                qvArray* one = qvCreateObjectArray(&object, 1);
                // Keeps the first failure but goes on, so one refusing object does not leave the
                // others behind.
                if (!host::deleteObject(one) && failure.empty()) failure = host::lastError();
                qvDestroyArray(one);
            }
        }
        // Dropped after the loop, which reads the objects through vars. The recorded calls hold
        // references of their own and must go too, or the balance check would count them.
        vars.clear();
        assigned.clear();
        recordedCalls().clear();
        releaseTestFactoryState();
        return failure;
    }

    bool run(std::istream& in, const std::string& file, bool checkBalance) {
        // Taken before the first line, so that whatever the script creates shows up as a
        // difference at the end.
        std::map<std::string, long> before = zr::liveCountsSnapshot();
        std::string line;
        std::size_t lineNo = 0;
        bool ok = true;
        // Stops at the first failing line. The code after the loop runs either way, since the
        // handlers below turn the exceptions into a report and ok = false.
        while (ok && std::getline(in, line)) {
            ++lineNo;
            std::string where = file + ":" + std::to_string(lineNo) + ": ";
            if (transcript) echo(line);
            try {
                // Parsing happens inside the try, so a line that cannot be parsed is reported with
                // its file and line number too.
                execute(parseLine(line));
            } catch (ScriptError& e) {
                err << where << e.what() << '\n';
                ok = false;
            } catch (HostError& e) {
                err << where << "host error: " << e.message << '\n';
                ok = false;
            } catch (ExpectFailed& e) {
                err << where << "expectation failed: " << e.message << '\n';
                ok = false;
            } catch (std::exception& e) {
                err << where << "internal error of the runner: " << e.what() << '\n';
                ok = false;
            }
        }
        // Must come before the second snapshot, or objects still held by variables would count as
        // left over. A failure here fails a script whose lines all passed.
        std::string failure = cleanUp();
        if (!failure.empty()) {
            err << file << ": deleting the host objects left by the script failed: " << failure << '\n';
            ok = false;
        }
        if (checkBalance) {
            // An empty text means that the counters match. Otherwise the differences are printed
            // and the script fails.
            std::string diff = zr::liveCountsDiff(before, zr::liveCountsSnapshot());
            if (!diff.empty()) {
                err << file << ": live counters are not back to their values from before the script:\n" << diff;
                if (diff.back() != '\n') err << '\n';
                ok = false;
            }
        }
        return ok;
    }
};

Interpreter::Interpreter(std::ostream& out, std::ostream& err) : impl_(std::make_unique<Impl>(out, err)) {}
// Defined here, where Impl is complete, because std::unique_ptr needs the full type to delete it.
Interpreter::~Interpreter() = default;

bool Interpreter::prepare() {
    for (const std::string& name : host::packageNames()) {
        host::PackageDesc desc;
        if (!host::describePackage(name, &desc)) {
            impl_->err << "vplx-run: " << host::lastError() << '\n';
            return false;
        }
        // Describes the classes ahead of the scripts, so that their initialisation falls before
        // the snapshot run takes. The result is ignored: a class that fails is asked for again,
        // and reported, when a script uses it.
        for (const host::ClassDesc& c : desc.classes) impl_->lookup.describe(c.name);
        // Moved after the loop, which still reads desc.classes. emplace keeps an existing entry,
        // so a second prepare does not replace descriptions.
        impl_->packages.emplace(name, std::move(desc));
    }
    return true;
}

void Interpreter::setTranscript(bool on) { impl_->transcript = on; }

bool Interpreter::runScript(std::istream& in, const std::string& fileName, bool checkBalance) {
    return impl_->run(in, fileName, checkBalance);
}

}  // namespace vplx::run
