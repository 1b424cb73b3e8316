// Whether the program is built with the address checker (the sanitizer of
// `make sanitize` and `make fuzz`), under either compiler. Such a build
// places memory itself: code that pools records or reads the heap's layout
// asks this first.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool built_with_address_checker = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool built_with_address_checker = true;
#else
inline constexpr bool built_with_address_checker = false;
#endif
#else
inline constexpr bool built_with_address_checker = false;
#endif
