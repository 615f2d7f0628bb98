// libFuzzer entry for the decoder library's decoding: the input bytes are decoded as an MP3
// track to their end, into nothing. Refusing the input is the only acceptable failure.

#include "mpegdll/Failure.h"
#include "mpegdll/MpegDecoder.h"
#include "mpegdll/MpegInput.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        mpegdll::MemoryInput input({data, size});
        mpegdll::MpegDecoder decoder;
        decoder.OpenInput(input);
        (void)decoder.Length();
        std::vector<uint8_t> samples(16384);
        while (decoder.Decode(samples) > 0) {
        }
    } catch (const mpegdll::Failure&) {
    }
    return 0;
}
