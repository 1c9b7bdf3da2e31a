// Marks a function whose loops the compiler builds twice, for AVX2 and for any x86-64 processor;
// the loader picks one as it loads the library. Only for work whose clones give the same results,
// such as integer arithmetic. Elsewhere there is one plain copy, and so under the thread sanitizer,
// whose runtime is not yet up when the loader asks which clone to take.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define EQPX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define EQPX_THREAD_SANITIZER 1
#endif
#endif

#if defined(__x86_64__) && defined(__ELF__) && !defined(__ANDROID__) && \
    !defined(EQPX_THREAD_SANITIZER)
#define EQPX_CLONED_FOR_AVX2 [[gnu::target_clones("avx2", "default")]]
#else
#define EQPX_CLONED_FOR_AVX2
#endif
