// platform/q7r/include/q7r/q7r.h - the whole public interface of the
// metamodel library stand-in. Include this, not the parts.
#pragma once

#include <q7r/base.h>
#include <q7r/deviant_registry.h>
#include <q7r/exception.h>
#include <q7r/generic_sequence.h>
#include <q7r/kinds.h>
#include <q7r/listener.h>
#include <q7r/metaclass_table.h>
#include <q7r/refs.h>
#include <q7r/structured_values.h>
#include <q7r/library.h>
#include <q7r/value_object.h>
#include <q7r/values.h>
#include <q7r/comparator.h>
#include <q7r/leak_checker.h>
#include <q7r/serializer.h>
