// metaclasses/frame/src/object_display.cpp - the display walk
// behind "disp" (see object_display.h).
#include <q7r_bx/metaclasses/object_display.h>

#include <q7r_bx/core/routines.h>
#include <q7r_bx/core/tags.h>

#include <zr/zr.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Q7R::bx {

namespace {

/// One attribute's value part: "[0 <type>]", the single value's text, or
/// "[<n> <type>]".
void displayValue(const ClassObject& classObject, const ImmutableProperty& attribute) {
    if (!classObject.has(attribute).value()) {
        const std::string type = attribute.getType().getQualifiedName();
        zrPrintf("[0 %s]\n", type.c_str());
        return;
    }
    if (attribute.getUpper().value() <= 1u) {
        // A value (a name, a flag, a bound) comes as a value object, whose
        // own text is the value's; the object text would name its class.
        const ImmutableObject one = classObject.getOne(attribute);
        auto* value = interfaceCast<NSInterface::ValueObjectIntf>(one.getImpl());
        const std::string text = value != nullptr ? std::string(value->toString()) : std::string(one.toString());
        zrPrintf("%s\n", text.c_str());
        return;
    }
    const Sequence<Object> values = classObject.get(attribute);
    const std::int32_t count = sequenceSize(values);
    const std::string type = attribute.getType().getQualifiedName();
    zrPrintf("[%d %s]\n", static_cast<int>(count), type.c_str());
}

} // namespace

void displayObject(const ImmutableObject& object, const std::string& hostClassName) {
    const ImmutableClass metaclass = castToImmutableClass(object.getMetaType());
    const ClassObject classObject = castToClassObject(object);
    zrPrintf("%s\n", hostClassName.c_str());

    std::size_t width = 0;
    {
        const ImmutableSequence<ImmutableProperty> attributes = metaclass.getOwnedAttributes();
        for (auto it = attributes.begin(), end = attributes.end(); it != end; it.next()) {
            const std::size_t length = it.item().getName().size();
            if (length > width) width = length;
        }
    }
    const ImmutableSequence<ImmutableProperty> attributes = metaclass.getOwnedAttributes();
    for (auto it = attributes.begin(), end = attributes.end(); it != end; it.next()) {
        const ImmutableProperty attribute = it.item();
        const std::string name = attribute.getName();
        zrPrintf("%*s: ", static_cast<int>(width + 2), name.c_str());
        try {
            displayValue(classObject, attribute);
        } catch (const Exception& error) {
            zrPrintf("%s\n", error.what());
        }
    }
    zrPrintf("\n");
}

void displayImmutableObject(ImmutableObject object) {
    displayObject(object, object.getFullyQualifiedVplxTypeName());
}

void displayMutableObject(Object object) {
    displayObject(object, object.getFullyQualifiedVplxTypeName());
}

} // namespace Q7R::bx
