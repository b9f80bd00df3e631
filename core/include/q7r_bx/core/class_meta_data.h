// core/include/q7r_bx/core/class_meta_data.h - base of the module's class infos.
//
// A class info names its host class (short name, description), fills it when
// the host first needs it (initializeClass, each derived class's own) and is
// told when the host deletes a host object of the class, so that the
// metamodel object behind it is let go. The host owns every class info.
#pragma once

#include <q7r/q7r.h>
#include <vplx/vplx.h>

namespace Q7R {
namespace bx {

class ClassMetaData : public vplx::factory::HandleClassInfo<ReferenceCountingIntf, 0> {
public:
    /// Both texts are copied. Allocate with the operator new of PLXClassInfo
    /// (plain `new` does, through the base).
    ClassMetaData(const char* name, const char* description);
    ~ClassMetaData() override;

    /// Answers 0: the module's host objects need no storage of the host.
    void* newInstanceStorage() override;
    /// Called by the host once per deleted host object of the class, with the
    /// object's handle (a deviant-registry identifier): reads the object back
    /// while the binding may still exist, removes the binding, then gives back
    /// the one reference the host object held. An unknown handle only loses
    /// its binding.
    void releaseInstance(void* unused, void* handle) override;
    bool hasInstanceRelease() const override;
    bool isHandleClass() const override;
};

} // namespace bx
} // namespace Q7R
