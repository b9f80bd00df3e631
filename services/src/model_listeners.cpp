// services/src/model_listeners.cpp - the registry of change-listener names
// and the service step that registers the three listener functions.
#include <q7r_bx/services/model_listeners.h>

#include <q7r_bx/core/invoke.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/registration.h>

namespace Q7R {
namespace bx {

// Defined by the change report class once it is built.
__attribute__((weak)) ReportOfChangesHooks* reportOfChangesHooks();

namespace {

void makeHolder(void* context, ModelListenerKind kind, const Model& model) {
    static_cast<ReportOfChangesHooks*>(context)->registerHolder(kind, model);
}

template <ModelListenerKind Kind>
void registerListenerTarget(Model model, HostFunctionName name) {
    if (model.getImpl() == nullptr) raise(Msg::NullRef);
    if (name.empty()) raise(Msg::EmptyFunctionName);
    modelListeners().registerListener(Kind, model, name, &makeHolder, reportOfChangesHooks());
}

/// Whether the change report class info went to the host already: a repeated
/// package initialisation must not hand the same info over twice.
bool gReportClassAdded = false;

} // namespace

void registerChangeListenerFunctions(vplx::PLXPackage* package) {
    if (package == nullptr || reportOfChangesHooks == nullptr) return;
    ReportOfChangesHooks* hooks = reportOfChangesHooks();
    if (hooks == nullptr) return;
    if (!gReportClassAdded) {
        package->addClass(hooks->classInfo());
        gReportClassAdded = true;
    }
    addFunction(package, "registerObservingListener", &registerListenerTarget<ModelListenerKind::Observer>);
    addFunction(package, "registerValidatorOnCommit", &registerListenerTarget<ModelListenerKind::Validator>);
    addFunction(package, "registerModifierOnCommit", &registerListenerTarget<ModelListenerKind::Modifier>);
}

// ---------------------------------------------------------------------------
// Change-listener names

ModelListenerRegistry::Key ModelListenerRegistry::keyOf(const ImmutableModel& model) {
    return Key{static_cast<const void*>(model.getImpl()), model.getDeviant().getId()};
}

void ModelListenerRegistry::registerListener(ModelListenerKind kind, const Model& model, const std::string& name,
                                             HolderMaker makeHolder, void* context) {
    auto& names = maps_[static_cast<int>(kind)];
    const Key key = keyOf(model);
    auto found = names.find(key);
    if (found != names.end()) {
        found->second = name;  // one holder per model and kind: only the name changes
        return;
    }
    makeHolder(context, kind, model);  // raises for a null or dead model: nothing recorded
    names.emplace(key, name);
}

const std::string* ModelListenerRegistry::functionName(ModelListenerKind kind, const ImmutableModel& model) const {
    const auto& names = maps_[static_cast<int>(kind)];
    auto found = names.find(keyOf(model));
    return found == names.end() ? nullptr : &found->second;
}

void ModelListenerRegistry::forgetDeviant(Deviant deviant) {
    for (auto& names : maps_)
        for (auto it = names.begin(); it != names.end();)
            it = it->first.deviant == deviant.getId() ? names.erase(it) : std::next(it);
}

std::size_t ModelListenerRegistry::size(ModelListenerKind kind) const { return maps_[static_cast<int>(kind)].size(); }

void ModelListenerRegistry::clear() {
    for (auto& names : maps_) names.clear();
}

ModelListenerRegistry& modelListeners() {
    static ModelListenerRegistry registry;
    return registry;
}

} // namespace bx
} // namespace Q7R
