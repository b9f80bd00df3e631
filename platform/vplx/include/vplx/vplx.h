// platform/vplx/include/vplx/vplx.h - umbrella header of the host
// class-object system: everything a module includes.
//
//   <vplx/plx.h>      names, call slots, host objects, signatures, info bases,
//                     the class and package being built, element access
//   <vplx/factory.h>  vplx::factory: method/constructor/property records,
//                     class-info bases, typed accessors, BindingRegistry
//
// Tests and tools that drive the host include <vplx/host_api.h> as well.
#pragma once

#include <qv/qv.h>
#include <zr/zr.h>

#include <vplx/plx.h>
#include <vplx/factory.h>
