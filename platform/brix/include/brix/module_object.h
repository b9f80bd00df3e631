// platform/brix/include/brix/module_object.h - objects that live as long as a
// loaded module, destroyed when it unloads.
//
// A module keeps one ModuleObjectDeleter (typically a function-local static,
// so it is made on first use and destroyed with the module's statics) and
// hands it the tables and other objects that must outlive every call but not
// the module. Each object sits in a ModuleObjectImpl that knows how to delete
// it. These objects are not live-counted: they are meant to stay until unload.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace BRIX {

/// A held object, destroyed through `destroy`, which also deletes the holder.
class ModuleObject {
public:
    ModuleObject() = default;
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;
    /// Deletes the held object with the holder's deleter, then the holder.
    virtual void destroy() noexcept = 0;

protected:
    virtual ~ModuleObject();
};

/// Holds one T and deletes it with Deleter (a functor called with the T*).
template <class T, class Deleter = std::default_delete<T>>
class ModuleObjectImpl final : public ModuleObject {
public:
    explicit ModuleObjectImpl(T* object, Deleter deleter = Deleter()) noexcept
        : object_(object), deleter_(std::move(deleter)) {}
    T* get() const noexcept { return object_; }
    void destroy() noexcept override {
        if (object_ != nullptr) deleter_(object_);
        object_ = nullptr;
        delete this;
    }

private:
    ~ModuleObjectImpl() override = default;
    T* object_;
    Deleter deleter_;
};

/// Owns module objects and destroys them, newest first, when it is destroyed.
class ModuleObjectDeleter {
public:
    ModuleObjectDeleter() = default;
    ModuleObjectDeleter(const ModuleObjectDeleter&) = delete;
    ModuleObjectDeleter& operator=(const ModuleObjectDeleter&) = delete;
    ~ModuleObjectDeleter();

    /// Takes `object` over (null is ignored).
    void add(ModuleObject* object);
    /// Wraps `object` in a ModuleObjectImpl with `deleter`, takes it over and
    /// answers `object`.
    template <class T, class Deleter = std::default_delete<T>>
    T* keep(T* object, Deleter deleter = Deleter()) {
        ModuleObject* holder = nullptr;
        try {
            holder = new ModuleObjectImpl<T, Deleter>(object, deleter);
        } catch (...) {
            if (object != nullptr) deleter(object);
            throw;
        }
        add(holder);  // on failure add destroys the holder, and so the object
        return object;
    }
    /// Destroys every object held now, newest first.
    void destroyAll() noexcept;
    std::size_t size() const noexcept { return objects_.size(); }

private:
    std::vector<ModuleObject*> objects_;
};

} // namespace BRIX
