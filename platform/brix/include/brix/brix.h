// platform/brix/include/brix/brix.h - umbrella header of the list-storage and
// value-holder utilities.
#pragma once

#include <brix/any.h>
#include <brix/atomic_counter.h>
#include <brix/list_data.h>
#include <brix/module_object.h>
#include <brix/process_memory.h>
#include <brix/type_info.h>
