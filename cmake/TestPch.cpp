// Holder of the tests' precompiled header (cmake/TavrinoTests.cmake): the header is compiled with
// this target's settings and every test reuses it. Nothing to compile here.
