// platform/q7r/src/library.cpp - start-up (Q7R::initialize) and the random
// model generator.
#include "q7r/model_core.h"
#include "q7r/q7r.h"

#include <random>

#if __has_include(<vplx/vplx.h>)
#include <vplx/vplx.h>
#define Q7R_HAS_HOST 1
#endif

namespace Q7R {
namespace internal {
// Starts the library once and grows random trees of objects below a given root. Start-up gives the
// host its owner resolver, where there is a host, and builds the meta model. The generator keeps a
// list of open parents, picks one at random, lets the meta model tell which children it accepts,
// then attaches a new child and opens it as a parent in turn. It ends when enough objects are made
// or no open parent is left.
ObjectBase* metaModelObject();
}

namespace {
#ifdef Q7R_HAS_HOST
/// The host asks this for the owner of a handle: the object a DeviantRegistry
/// handle stands for, or the handle itself for other handles.
const void* ownerOfHandle(const void* handle) {
    ReferenceCountingIntf* object = DeviantRegistry::getVariantInfo(handle).first;
    return object != nullptr ? static_cast<const void*>(object) : handle;
}
#endif
} // namespace

int initialize() {
    static bool done = false;
    if (done) return 0;
    // Set before the work starts, so a call that comes in while the meta model is being built
    // returns at once.
    done = true;
#ifdef Q7R_HAS_HOST
    vplx::factory::basic::BindingRegistry::setOwnerResolver(&ownerOfHandle);
#endif
    internal::metaModelObject();  // build the meta model now rather than inside a later call
    return 0;
}

ClassObject createRandomModel(const ClassObject& root, std::int32_t objectCount, std::int32_t maxDepth,
                              std::int32_t maxChildren, std::uint32_t seed) {
    internal::ObjectBase& top = root.base();
    if (objectCount < 0 || objectCount > kMaxRandomObjects)
        q7rAssertAlways(("createRandomModel: the object count must lie between 0 and " +
                         std::to_string(kMaxRandomObjects))
                            .c_str());
    if (maxDepth < 1) q7rAssertAlways("createRandomModel: the depth must be at least 1");
    if (maxChildren < 1) q7rAssertAlways("createRandomModel: the number of children must be at least 1");
    if (top.model() == nullptr || top.model()->modelObject() == nullptr)
        q7rAssertAlways("createRandomModel: the object belongs to no model");
    internal::ModelCore& core = *top.model();
    const Deviant d = root.getDeviant();
    core.checkDeviant(d);
    // The engine's sequence is fixed by the C++ standard, and picks use a plain remainder instead
    // of a library distribution, whose results may differ between implementations.
    std::mt19937 rng(seed);

    struct Slot {
        internal::ObjectBase* object;
        int depth;
        int children;
    };
    // The root starts with 0 children whatever it already holds: maxChildren limits only those
    // added here.
    std::vector<Slot> open{{&top, 0, 0}};
    int made = 0;
    while (made < objectCount && !open.empty()) {
        std::size_t pick = rng() % open.size();
        Slot& parent = open[pick];
        // Composite reference slots of the parent and the concrete classes each accepts.
        const MetaclassInfo& pc = parent.object->metaclass();
        std::vector<std::pair<int, MetaclassId>> choices;
        for (std::size_t s = 0; s < pc.slots.size(); ++s) {
            const PropertyInfo* p = pc.slots[s];
            if (!p->isComposite() || p->isDerived() || p->isReadOnly() || !p->isReference()) continue;
            // Each fitting class is a separate choice, so a slot that accepts three classes is
            // picked three times as often as one that accepts a single class.
            for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
                const MetaclassInfo& c = metaclassInfo(static_cast<MetaclassId>(m));
                if (!c.isAbstract && c.conformsTo(p->refType) && !c.conformsTo(MetaclassId::Model))
                    choices.emplace_back(static_cast<int>(s), c.id);
            }
        }
        // A parent that can take no more is dropped for good, so fewer objects than asked for may
        // result. With maxDepth 1 and maxChildren 2, at most 2 are made even if objectCount is 5.
        if (choices.empty() || parent.depth >= maxDepth || parent.children >= maxChildren) {
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
            continue;
        }
        auto [slot, cls] = choices[rng() % choices.size()];
        internal::ObjectBase* child = core.createObject(cls, d);
        ++made;
        int nameSlot = child->metaclass().slotOfName("Name");
        if (nameSlot >= 0)
            child->setValues(d, nameSlot, {internal::Value(std::string(metaclassInfo(cls).name) + "_" + std::to_string(made))});
        // Copied out because the push_back below may move the vector's storage and leave the
        // parent reference dangling.
        internal::ObjectBase* parentObject = parent.object;
        int childDepth = parent.depth + 1;
        ++parent.children;
        if (parentObject->slotProperty(slot).isMultiValued())
            parentObject->addValue(d, slot, internal::Value(internal::SlotRef(child)));
        else
            parentObject->setValues(d, slot, {internal::Value(internal::SlotRef(child))});
        open.push_back(Slot{child, childDepth, 0});
    }
    return root;
}

} // namespace Q7R
