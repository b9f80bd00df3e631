// tests/metaclasses/property_sweep_test.cpp - one sweep over every concrete
// metaclass the host describes: each settable host property is set, through
// the host, to a value other than its current one on a fresh object, and
// every property of the object (and of the object now at the other end)
// is read back through the host. Exactly the property set, its opposite end
// and derived properties may have changed; the property reads back what
// was set; and the object no longer equals a twin that equalled it before.
// A setter row that writes the wrong slot, a getter row that reads one, or
// a comparator blind to a kind of value fails here.
#include "metaclass_session.h"

#include <q7r/kinds.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace {

using namespace metaclass_test;

/// Host properties of a class and its superclasses (the nearest definition
/// of each name).
std::map<std::string, vplx::host::PropertyDesc> hostProperties(const std::string& className) {
    std::map<std::string, vplx::host::PropertyDesc> out;
    std::vector<std::string> queue{className};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const vplx::host::ClassDesc desc = describe(queue[i]);
        for (const vplx::host::PropertyDesc& p : desc.properties) out.emplace(p.name, p);
        for (const vplx::host::SuperclassDesc& s : desc.superclasses) queue.push_back(s.name);
    }
    return out;
}

/// The library property a host property stands for ("isQuery" -> IsQuery),
/// or null.
const Q7R::PropertyInfo* metaPropertyOf(const Q7R::MetaclassInfo& cls, const std::string& hostName) {
    std::string meta = hostName;
    meta[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meta[0])));
    const int slot = cls.slotOfName(meta);
    return slot < 0 ? nullptr : cls.slots[static_cast<std::size_t>(slot)];
}

std::string pointerText(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

/// A read value as comparable text: objects by identity, sequences by their
/// elements, enumeration values by literal.
std::string textOfValue(const Value& v) {
    if (!v.isObject()) return v.toString();
    const std::string cls = v.className();
    if (cls.find("SequenceOf") != std::string::npos) {
        std::string s = "[";
        for (Q7R::ReferenceCountingIntf* e : elementsOf(v)) s += pointerText(e) + " ";
        return s + "]";
    }
#define Q7R_SWEEP_KIND_NAME(Kind, ...) "Q7R." #Kind,
    static const char* const kKinds[] = {Q7R_KINDS(Q7R_SWEEP_KIND_NAME)};
#undef Q7R_SWEEP_KIND_NAME
    const std::string kind = cls.size() > 4 ? cls.substr(4) : cls;
    if (std::find(std::begin(kKinds), std::end(kKinds), cls) != std::end(kKinds)) {
        std::istringstream literals(Q7R::internal::kindLiterals(kind.c_str()));
        std::string literal;
        while (literals >> literal) {
            const Value l = result(callClass(cls, literal.c_str()));
            if (truthOf(callClass(cls, "eq", {v.get(), l.get()}))) return kind + "." + literal;
        }
        return kind + ".?";
    }
    return "object " + pointerText(boundTo(v).first);
}

/// The host's name of a library property ("IsQuery" -> "isQuery").
std::string lowered(std::string name) {
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const Value& object, const std::map<std::string, vplx::host::PropertyDesc>& properties) {
    Snapshot out;
    for (const auto& [name, desc] : properties) {
        if (std::find(desc.accessors.begin(), desc.accessors.end(), "get") == desc.accessors.end()) continue;
        CallResult r = vplx::host::getProperty(object.get(), name.c_str());
        out[name] = r.ok ? textOfValue(r.output()) : "error: " + r.error;
    }
    return out;
}

/// The first concrete metaclass a reference of type `type` can hold (models
/// aside: they are not made inside a model).
const Q7R::MetaclassInfo* concreteOf(Q7R::MetaclassId type) {
    for (std::size_t m = 0; m < Q7R::kNumMetaclasses; ++m) {
        const Q7R::MetaclassInfo& c = Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(m));
        if (!c.isAbstract && c.conformsTo(type) && !c.conformsTo(Q7R::MetaclassId::Model)) return &c;
    }
    return nullptr;
}

/// A new object of `metaclass` in `model`; a named element gets the name
/// given, so that the same steps in two models give equal objects (and a
/// reference to another name a different one).
Q7R::Object makeIn(const Q7R::Model& model, const char* metaclass, const std::string& name = "swept") {
    const Q7R::MetaclassInfo* c = Q7R::findMetaclass(metaclass);
    if (c != nullptr && c->conformsTo(Q7R::MetaclassId::NamedElement))
        return Q7R::testing::makeObject(model, metaclass, {{"Name", name}});
    return Q7R::testing::makeObject(model, metaclass);
}

class PropertySweepTest : public MetaclassModelTest {};

TEST_F(PropertySweepTest, EverySettablePropertyChangesItselfItsOtherEndAndWhatDerivesFromThem) {
    int swept = 0;
    for (std::size_t m = 0; m < Q7R::kNumMetaclasses; ++m) {
        const Q7R::MetaclassInfo& cls = Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(m));
        if (cls.isAbstract || cls.conformsTo(Q7R::MetaclassId::Model)) continue;
        const std::map<std::string, vplx::host::PropertyDesc> properties = hostProperties(cls.hostName);
        for (const auto& [name, desc] : properties) {
            if (std::find(desc.accessors.begin(), desc.accessors.end(), "set") == desc.accessors.end()) continue;
            SCOPED_TRACE(cls.hostName + "." + name);
            const Q7R::PropertyInfo* meta = metaPropertyOf(cls, name);
            ASSERT_NE(meta, nullptr) << "a settable host property names a property of the library";
            // The object, and its twin in a model of its own that takes the
            // same first value: equal until the object alone changes.
            const Q7R::Object object = makeIn(model, cls.name);
            const Value o = host(object);
            const Q7R::Model twinModel = Q7R::testing::makeModel();
            const Value twinModelHost = host(twinModel);
            const Q7R::Object twin = makeIn(twinModel, cls.name);
            const Value t = host(twin);
            const bool ofModel = meta->isReference() && Q7R::metaclassInfo(meta->refType).conformsTo(Q7R::MetaclassId::Model);

            // A value other than the one `target` holds now (a new object of
            // `in` for a reference; the model itself where a model is due).
            auto choose = [&](const Q7R::Model& in, const Value& inHost, const Q7R::Object& target, int step,
                              Q7R::Object& made) -> Value {
                const Q7R::internal::Value current =
                    target.base().firstValue(target.getDeviant(), target.base().slotForName(meta->name));
                made = Q7R::Object();
                switch (meta->kind) {
                case Q7R::ValueKind::Boolean: return Value::logical(!(std::holds_alternative<bool>(current) && std::get<bool>(current)));
                case Q7R::ValueKind::Integer: return Value::int32(7 + step);
                case Q7R::ValueKind::UnlimitedNatural: return text(std::to_string(7 + step));
                case Q7R::ValueKind::String: return text("swept " + std::to_string(step));
                case Q7R::ValueKind::Enumeration: {
                    const std::int64_t now = std::holds_alternative<std::int64_t>(current) ? std::get<std::int64_t>(current) : 0;
                    const int next = static_cast<int>((now + 1) % Q7R::internal::kindLiteralCount(meta->typeName));
                    std::istringstream literals(Q7R::internal::kindLiterals(meta->typeName));
                    std::string literal;
                    for (int k = 0; k <= next; ++k) literals >> literal;
                    return result(callClass(std::string("Q7R.") + meta->typeName, literal.c_str()));
                }
                case Q7R::ValueKind::Reference: {
                    if (ofModel) return inHost.share();
                    const Q7R::MetaclassInfo* target = concreteOf(meta->refType);
                    if (target == nullptr) return Value();
                    made = makeIn(in, target->name, "swept " + std::to_string(step));
                    return host(made);
                }
                default: return Value();
                }
            };
            // First a value of their own (a model's objects are all of one
            // model); then another for the object alone.
            Q7R::Object other, twinOther;
            if (!ofModel) {
                const Value first = choose(model, modelHost, object, 0, other);
                const Value twinFirst = choose(twinModel, twinModelHost, twin, 0, twinOther);
                ASSERT_TRUE(first && twinFirst) << "no value to set for a " << meta->typeName;
                CallResult primed = vplx::host::setProperty(o.get(), name.c_str(), first.get());
                ASSERT_TRUE(primed.ok) << primed.error;
                ASSERT_TRUE(vplx::host::setProperty(t.get(), name.c_str(), twinFirst.get()).ok);
            }
            ASSERT_TRUE(truthOf(vplx::host::callFunction("Q7R", "compare", {o.get(), t.get()})));
            const Value value = choose(model, modelHost, object, 1, other);
            ASSERT_TRUE(value) << "no value to set for a " << meta->typeName;
            const std::string expected = textOfValue(value);

            const Snapshot before = snapshot(o, properties);
            std::map<std::string, vplx::host::PropertyDesc> otherProperties;
            Snapshot otherBefore;
            if (!other.isNull()) {
                otherProperties = hostProperties(other.base().metaclass().hostName);
                otherBefore = snapshot(value, otherProperties);
            }
            CallResult set = vplx::host::setProperty(o.get(), name.c_str(), value.get());
            ASSERT_TRUE(set.ok) << set.error;
            ++swept;

            const Snapshot after = snapshot(o, properties);
            EXPECT_NE(before.at(name), after.at(name)) << "the property set did not change";
            EXPECT_EQ(after.at(name), expected);
            for (const auto& [n, text] : after) {
                if (n == name || text == before.at(n)) continue;
                // Another host name of the same property, or one derived.
                const Q7R::PropertyInfo* p = metaPropertyOf(cls, n);
                EXPECT_TRUE(p != nullptr && (p == meta || p->isDerived()))
                    << n << " changed from " << before.at(n) << " to " << text;
            }
            if (!other.isNull()) {
                const Q7R::MetaclassInfo& oc = other.base().metaclass();
                const Q7R::PropertyInfo* opposite = meta->oppositeFor(oc);
                const Snapshot otherAfter = snapshot(value, otherProperties);
                for (const auto& [n, text] : otherAfter) {
                    if (text == otherBefore.at(n)) continue;
                    const Q7R::PropertyInfo* p = metaPropertyOf(oc, n);
                    const bool allowed =
                        p != nullptr && (p->isDerived() || (opposite != nullptr && p == metaPropertyOf(oc, lowered(opposite->name))));
                    EXPECT_TRUE(allowed) << "the other end's " << n << " changed from " << otherBefore.at(n) << " to " << text;
                }
                if (opposite != nullptr) {
                    // The other end holds the object back.
                    const Q7R::internal::ObjectBase& ob = other.base();
                    bool back = false;
                    for (const Q7R::internal::Value& v :
                         ob.values(other.getDeviant(), oc.slotOfGlobal[opposite->globalId]))
                        back = back || std::get<Q7R::internal::SlotRef>(v).get() == &object.base();
                    EXPECT_TRUE(back) << "the other end " << opposite->name << " does not hold the object";
                }
            }
            // The comparator compares what an object is (a model's own address aside).
            if (meta->isContent()) {
                EXPECT_FALSE(truthOf(vplx::host::callFunction("Q7R", "compare", {o.get(), t.get()})))
                    << "the object still equals its twin";
            }
        }
    }
    EXPECT_GT(swept, 0);
}

} // namespace
