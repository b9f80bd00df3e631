// services/include/q7r_bx/services/model_listeners.h - the change-listener
// registrations of the package: the host function names per model and kind,
// the hooks of the change report class that makes the holders, and the
// service step that registers the three package functions over them.
#pragma once

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace Q7R {
namespace bx {

enum class ModelListenerKind : int { Observer = 0, Validator = 1, Modifier = 2 };
inline constexpr int kModelListenerKinds = 3;

/// What the change report class of the service classes gives the core.
class ReportOfChangesHooks {
public:
    /// The "ReportOfChanges" class info (made once; the host owns it once added).
    virtual vplx::PLXClassInfo* classInfo() = 0;
    /// Makes one listener holder of the kind that refers to the report class
    /// and registers it with the model's deviant (which then owns it).
    virtual void registerHolder(ModelListenerKind kind, const Model& model) = 0;

protected:
    ~ReportOfChangesHooks() = default;
};

/// Defined by the service classes; answers the one ReportOfChanges class
/// (made on the first call). Until defined, the change-listener functions
/// are not registered.
ReportOfChangesHooks* reportOfChangesHooks();

/// The host function names per model and kind, with the one-holder rule: a
/// model registered again for the same kind keeps its one holder and only
/// its name changes. An entry does not keep its model alive (the model's
/// deviant owns the holder that reads it, so nothing calls back once the
/// model is gone); forgetDeviant drops the entries of a deviant that ends.
class ModelListenerRegistry {
public:
    using HolderMaker = void (*)(void* context, ModelListenerKind kind, const Model& model);

    /// Records `name` for (kind, model); for a model not yet registered in
    /// that kind, first has `makeHolder` register a holder (when that raises,
    /// nothing is recorded).
    void registerListener(ModelListenerKind kind, const Model& model, const std::string& name,
                          HolderMaker makeHolder, void* context);
    /// The recorded name, or null.
    const std::string* functionName(ModelListenerKind kind, const ImmutableModel& model) const;
    std::size_t size(ModelListenerKind kind) const;
    /// Drops every entry, of every kind, of a model seen in `deviant`.
    void forgetDeviant(Deviant deviant);
    void clear();

private:
    struct Key {
        const void* object;
        Deviant::Id deviant;
        bool operator<(const Key& other) const {
            return object != other.object ? std::less<const void*>()(object, other.object) : deviant < other.deviant;
        }
    };
    static Key keyOf(const ImmutableModel& model);
    std::map<Key, std::string> maps_[kModelListenerKinds];
};

/// The registry the three package functions fill (module-wide).
ModelListenerRegistry& modelListeners();

} // namespace bx
} // namespace Q7R
