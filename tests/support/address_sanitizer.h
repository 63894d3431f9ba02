// VELTO_TEST_ASAN: defined when the test is built with AddressSanitizer, by g++
// (__SANITIZE_ADDRESS__) or clang (__has_feature), for the tests that only it can check.
#ifndef VELTO_TESTS_SUPPORT_ADDRESS_SANITIZER_H_
#define VELTO_TESTS_SUPPORT_ADDRESS_SANITIZER_H_

#if defined(__SANITIZE_ADDRESS__)
#define VELTO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_TEST_ASAN 1
#endif
#endif

#endif  // VELTO_TESTS_SUPPORT_ADDRESS_SANITIZER_H_
