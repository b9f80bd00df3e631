// platform/q7r/testing/include/q7r/testing.h - the test factory: models and
// objects of any metaclass with values set, announced to the host as the
// module would announce them. Used by tests and by the script runner's
// make(...); not part of the library's interface.
//
// C++ use:
//   Q7R::Model m = Q7R::testing::makeModel();
//   Q7R::Object op = Q7R::testing::makeObject(m, "Operation", {{"Name", "run"}, {"IsQuery", "true"}});
//   qvArray* host = Q7R::testing::announce(op);   // the "Q7R.Operation" host object
// Script use (vplx-run): make("Operation") or make("Operation", model), which
// is Q7R::testing::make(name, modelArray); make("ValueObject") gives a value
// object.
#pragma once

#include <q7r/q7r.h>

#include <string>
#include <utility>
#include <vector>

struct qvArray;

namespace Q7R {
namespace testing {

/// Property values by meta-property name, as text ("true", "42", "*",
/// "Public", any text for a String); each is set with setValueFromText.
using Values = std::vector<std::pair<std::string, std::string>>;

/// A new model with the given URI.
Model makeModel(const std::string& uri = "urn:q7r-testing");

/// A new object of the named metaclass ("Operation", "Q7R.Operation" or
/// "Q7R.ImmutableOperation"; abstract classes too) in the model's deviant.
/// A NamedElement gets the name "<Metaclass><n>" (n counts up per process)
/// unless `values` sets "Name"; then `values` are set in order. "Model" and
/// "MetaModel" give a new model of their own (the `model` argument is then
/// only checked for null). Raises "Unknown metaclass <name>" for other names
/// and the library's message for a value it cannot set.
Object makeObject(const Model& model, const std::string& metaclass, const Values& values = {});

/// The host object of `object` in its deviant, mutable or immutable form,
/// announced under its dynamic class name ("Q7R.Operation" /
/// "Q7R.ImmutableOperation") exactly as the module does: a new binding takes
/// one reference of the object, which the host gives back when it deletes
/// the host object. A null object raises the null-reference message.
/// The caller owns the returned array (qvDestroyArray).
qvArray* announce(const ImmutableObject& object, bool immutable = false);

/// The model a "Q7R.Model" (or "Q7R.ImmutableModel") host object stands for;
/// a null reference for a null or empty array or an unbound host object.
Model modelFromHost(const qvArray* modelArray);

/// The process-wide model of make() calls without a model (made on first
/// use); releaseDefaultModel lets it go (objects still held elsewhere stay).
Model defaultModel();
void releaseDefaultModel();

/// A new value object of the meta model's primitive type Boolean with the
/// given text (any text: the type does not check it), in the meta model's
/// deviant.
ValueObject makeValueObject(const std::string& text);

/// The host object of a value object, "Q7R.ValueObject" or (immutable)
/// "Q7R.ImmutableValueObject", announced as the module does (a new binding
/// takes one reference). A null value raises the null-reference message.
qvArray* announceValueObject(const ImmutableValueObject& value, bool immutable = false);

/// Applies `stereotype` to `base`: a new stereotype object in the model and
/// deviant of `base`, its base element `base` and its meta-stereotype
/// `stereotype` (which may live in another model, a profile's), added to the
/// applied stereotype instances of `base`. A null argument raises the
/// null-reference message.
StereotypeObject applyStereotype(const ClassObject& base, const ImmutableStereotype& stereotype);

/// applyStereotype(stereotype, element) of the script runner: the host
/// objects' library objects (each asked under its own class name) handed to
/// applyStereotype, the stereotype object announced in its mutable form.
/// Raises "applyStereotype: ..." when either is no bound object of the
/// right kind. The caller owns the returned array.
qvArray* applyStereotype(const qvArray* stereotypeArray, const qvArray* elementArray);

/// make("<Metaclass>"[, model]) of the script runner: makeObject in the given
/// model (the default model when `modelArray` is null or empty), announced
/// in its mutable form. Raises like makeObject. make("ValueObject") is a new
/// value object "true" (makeValueObject), whatever the model.
qvArray* make(const std::string& metaclass, const qvArray* modelArray = nullptr);

} // namespace testing
} // namespace Q7R
