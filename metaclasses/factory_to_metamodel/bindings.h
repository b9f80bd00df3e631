// metaclasses/factory_to_metamodel/bindings.h - the bindings of Factory,
// FactoryObject, Feature, Package and MetaModel on the metaclass frame: each is its
// registration table (initializeImmutable / initializeMutable, rows in
// registration order) and its class-info names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

// Factory is the frame's exception: two classes, no meta-property class,
// no sequences (see factory_binding.cpp).
Q7RBX_BINDING(Factory, false)
Q7RBX_BINDING(FactoryObject, true)
Q7RBX_BINDING(Feature, true)
Q7RBX_BINDING(Package, true)
Q7RBX_BINDING(MetaModel, true)

/// "createFromString" of Factory and FactoryObject: the class to make is
/// named by a text outside the model's data (ClassName: a NUL in it is
/// refused); the value text of the second form is taken as every text.
template <class F>
Object createFromClassName(detail::Changeable<F> factory, ClassName className) {
    if (factory.getImpl() == nullptr) raise(Msg::NullRef);
    return factory.createFromString(className);
}
template <class F>
Object createFromClassNameAndText(detail::Changeable<F> factory, ClassName className, String valueStr) {
    if (factory.getImpl() == nullptr) raise(Msg::NullRef);
    return factory.createFromString(className, valueStr);
}

} // namespace Q7R::bx
