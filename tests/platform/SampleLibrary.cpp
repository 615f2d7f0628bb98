// A library for the dynamic-library tests to load: one export whose answer, set by the build,
// tells the copies apart.
extern "C" __attribute__((visibility("default"))) int imagesaver_sample_answer() { return SAMPLE_ANSWER; }
