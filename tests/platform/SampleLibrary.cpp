// A library for the dynamic-library tests to load: one export whose answer, set by the build,
// tells the copies apart.
#ifdef _WIN32
#define SAMPLE_EXPORT __declspec(dllexport)
#else
#define SAMPLE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" SAMPLE_EXPORT int imagesaver_sample_answer() { return SAMPLE_ANSWER; }
