// The thrown object that a std::exception_ptr holds, read without rethrowing it (the C++
// runtime here is libstdc++, whose exception_ptr is one pointer to that object).
#pragma once

#include <exception>
#include <typeinfo>

namespace vantrel::errors {

inline void *thrown_object(const std::exception_ptr &exception) {
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    return *reinterpret_cast<void *const *>(&exception);
}

// The thrown object as a `catch (const T &)` clause would receive it, or null when such a
// clause would not catch it.
template <typename T>
const T *thrown_as(const std::exception_ptr &exception) {
    void *object = thrown_object(exception);
    const std::type_info *type = exception.__cxa_exception_type();
    if (!object || !type || !typeid(T).__do_catch(type, &object, 1)) {
        return nullptr;
    }
    return static_cast<const T *>(object);
}

}  // namespace vantrel::errors
