// Stand-in for the dispatch declarations the macOS backend uses, as a C++
// unit sees them (each kind of object a class derived from dispatch_object).
// Written from Apple's reference pages; each comment names its page under
// https://developer.apple.com/documentation/. Declarations only.
#pragma once

#include <stddef.h>
#include <stdint.h>

// dispatch/dispatch_object_t and the object kinds derived from it.
struct dispatch_object_s {};
struct dispatch_queue_s : dispatch_object_s {};
struct dispatch_queue_main_s : dispatch_queue_s {};
struct dispatch_queue_global_s : dispatch_queue_s {};
struct dispatch_source_s : dispatch_object_s {};
struct dispatch_queue_attr_s : dispatch_object_s {};
typedef dispatch_object_s* dispatch_object_t;              // dispatch/dispatch_object_t
typedef dispatch_queue_s* dispatch_queue_t;                // dispatch/dispatch_queue_t
typedef dispatch_queue_main_s* dispatch_queue_main_t;      // dispatch/dispatch_queue_main_t
typedef dispatch_queue_global_s* dispatch_queue_global_t;  // dispatch/dispatch_queue_global_t
typedef dispatch_source_s* dispatch_source_t;              // dispatch/dispatch_source_t
typedef dispatch_queue_attr_s* dispatch_queue_attr_t;      // dispatch/dispatch_queue_attr_t
typedef const struct dispatch_source_type_s*
    dispatch_source_type_t;  // dispatch/dispatch_source_type_t

extern "C" {

typedef void (*dispatch_function_t)(void*);  // dispatch/dispatch_function_t
typedef uint64_t dispatch_time_t;            // dispatch/dispatch_time_t

// dispatch/dispatch_time_now
#define DISPATCH_TIME_NOW (0ull)
// dispatch/dispatch_queue_serial: the attribute of a serial queue is none.
#define DISPATCH_QUEUE_SERIAL NULL
// dispatch/dispatch_source_type_timer
extern const dispatch_source_type_t DISPATCH_SOURCE_TYPE_TIMER;

// dispatch/dispatch_qos_class_t (sys/qos.h's quality-of-service classes)
enum qos_class_t : unsigned int {
  QOS_CLASS_USER_INTERACTIVE = 0x21,  // dispatch/qos_class_user_interactive
  QOS_CLASS_USER_INITIATED = 0x19,    // dispatch/qos_class_user_initiated
  QOS_CLASS_DEFAULT = 0x15,           // dispatch/qos_class_default
  QOS_CLASS_UTILITY = 0x11,           // dispatch/qos_class_utility
  QOS_CLASS_BACKGROUND = 0x09,        // dispatch/qos_class_background
  QOS_CLASS_UNSPECIFIED = 0x00,       // dispatch/qos_class_unspecified
};

dispatch_queue_main_t dispatch_get_main_queue(void);  // dispatch/dispatch_get_main_queue
// dispatch/dispatch_get_global_queue
dispatch_queue_global_t dispatch_get_global_queue(intptr_t identifier, uintptr_t flags);
// dispatch/dispatch_queue_create
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);

// dispatch/dispatch_async_f
void dispatch_async_f(dispatch_queue_t queue, void* context, dispatch_function_t work);
// dispatch/dispatch_sync_f
void dispatch_sync_f(dispatch_queue_t queue, void* context, dispatch_function_t work);
// dispatch/dispatch_after_f
void dispatch_after_f(dispatch_time_t when, dispatch_queue_t queue, void* context,
                      dispatch_function_t work);
// dispatch/dispatch_time
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);

// dispatch/dispatch_source_create
dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle,
                                         uintptr_t mask, dispatch_queue_t queue);
// dispatch/dispatch_source_set_event_handler_f
void dispatch_source_set_event_handler_f(dispatch_source_t source, dispatch_function_t handler);
// dispatch/dispatch_source_set_cancel_handler_f
void dispatch_source_set_cancel_handler_f(dispatch_source_t source, dispatch_function_t handler);
// dispatch/dispatch_source_set_timer
void dispatch_source_set_timer(dispatch_source_t source, dispatch_time_t start, uint64_t interval,
                               uint64_t leeway);
void dispatch_source_cancel(dispatch_source_t source);  // dispatch/dispatch_source_cancel

void dispatch_set_context(dispatch_object_t object,
                          void* context);         // dispatch/dispatch_set_context
void dispatch_resume(dispatch_object_t object);   // dispatch/dispatch_resume
void dispatch_release(dispatch_object_t object);  // dispatch/dispatch_release

}  // extern "C"
