// A library for the dynamic-library tests to load: one export that tells it apart.
extern "C" __attribute__((visibility("default"))) int imagesaver_sample_answer() { return 42; }
