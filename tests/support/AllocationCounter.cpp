#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VQK_COUNT_WITH_SANITIZER_HOOKS 1

// From the sanitizers' allocator interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));
#elif defined (__GLIBC__)
 #define VQK_COUNT_WITH_GLIBC_FORWARDERS 1
#endif

namespace
{
    // Plain thread-local values: reading them allocates nothing, even on a thread's first
    // allocation.
    thread_local bool armed = false;
    thread_local long allocations = 0;
    thread_local long releases = 0;

    void noteAllocation() noexcept
    {
        if (armed)
            ++allocations;
    }

    void noteRelease (const volatile void* pointer) noexcept
    {
        if (armed && pointer != nullptr)
            ++releases;
    }

   #if VQK_COUNT_WITH_SANITIZER_HOOKS
    void mallocHook (const volatile void*, std::size_t) { noteAllocation(); }
    void freeHook (const volatile void* pointer) { noteRelease (pointer); }

    const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook) != 0;
   #endif
}

namespace allocationCounter
{
void arm() noexcept
{
    allocations = 0;
    releases = 0;
    armed = true;
}

Counts disarm() noexcept
{
    armed = false;
    return { allocations, releases };
}

bool isAvailable() noexcept
{
   #if VQK_COUNT_WITH_SANITIZER_HOOKS
    return hooksInstalled;
   #elif VQK_COUNT_WITH_GLIBC_FORWARDERS
    return true;
   #else
    return false;
   #endif
}
}

#if VQK_COUNT_WITH_GLIBC_FORWARDERS
// glibc lets a program replace its allocator by defining these functions; its own
// implementation stays reachable under the __libc_ names. The project builds with hidden
// visibility, so the replacements are exported explicitly for the shared libraries (the
// C++ runtime among them) to bind to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    #define VQK_EXPORT __attribute__ ((visibility ("default")))

    VQK_EXPORT void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    VQK_EXPORT void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    VQK_EXPORT void* realloc (void* pointer, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    VQK_EXPORT void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    VQK_EXPORT void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        return memalign (alignment, size);
    }

    VQK_EXPORT int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* pointer = memalign (alignment, size);

        if (pointer == nullptr && size != 0)
            return ENOMEM;

        *result = pointer;
        return 0;
    }

    VQK_EXPORT void free (void* pointer) noexcept
    {
        noteRelease (pointer);
        __libc_free (pointer);
    }
}
#endif
