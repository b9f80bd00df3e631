// core/include/q7rbx/core.h - everything of the binding core at once, and the
// change-listener registrations of services/ (for tools and tests). A
// binding translation unit includes only the headers it uses instead.
#pragma once

#include <q7rbx/attributes.h>
#include <q7rbx/call_boundary.h>
#include <q7rbx/class_meta_data.h>
#include <q7rbx/convert.h>
#include <q7rbx/factory_base.h>
#include <q7rbx/invoke.h>
#include <q7rbx/messages.h>
#include <q7rbx/package.h>
#include <q7rbx/registration.h>
#include <q7rbx/routines.h>
#include <q7rbx/tags.h>

#include <q7r_bx/services/model_listeners.h>
