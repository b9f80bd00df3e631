// core/include/q7r_bx/core/core.h - everything of the binding core at once (for
// tools and tests). A binding translation unit includes only the headers it
// uses instead.
#pragma once

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/call_boundary.h>
#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/factory_base.h>
#include <q7r_bx/core/invoke.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/package.h>
#include <q7r_bx/core/registration.h>
#include <q7r_bx/core/routines.h>
#include <q7r_bx/core/tags.h>
