// platform/brix/src/module_object.cpp - destruction of module-lifetime objects.
#include <brix/module_object.h>

namespace BRIX {

ModuleObject::~ModuleObject() = default;

ModuleObjectDeleter::~ModuleObjectDeleter() { destroyAll(); }

void ModuleObjectDeleter::add(ModuleObject* object) {
    if (object == nullptr) return;
    try {
        objects_.push_back(object);
    } catch (...) {
        object->destroy();  // nobody else would ever free it
        throw;
    }
}

void ModuleObjectDeleter::destroyAll() noexcept {
    while (!objects_.empty()) {
        ModuleObject* last = objects_.back();
        objects_.pop_back();
        last->destroy();
    }
}

} // namespace BRIX
