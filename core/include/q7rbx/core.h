// core/include/q7rbx/core.h - everything the module's other directories use
// of the binding core; include this.
#pragma once

#include <q7rbx/attributes.h>
#include <q7rbx/class_meta_data.h>
#include <q7rbx/convert.h>
#include <q7rbx/factory_base.h>
#include <q7rbx/invoke.h>
#include <q7rbx/messages.h>
#include <q7rbx/package.h>
#include <q7rbx/routines.h>
#include <q7rbx/tags.h>
