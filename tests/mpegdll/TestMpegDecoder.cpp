/*
 * Tests MpegDecoder on MP3 test files read from memory, from an input that cannot seek, or from a
 * path on disk. Each test opens a decoder, checks what it reports (format, length, layer, bitrate,
 * position), and counts sample frames by decoding through DecodeToEnd. Frame counts are compared
 * within kFramesTolerance rather than exactly. FailureCode turns a thrown Failure into its code
 * and a normal return into MPEGDLL_OK, so refusals can be compared like values. OpenInput or
 * OpenFile comes before any other decoder call in every test.
 */
#include "mpegdll/MpegDecoder.h"

#include "mpegdll/Failure.h"
#include "tests/SoundFiles.h"
#include "tests/TempFolder.h"
#include "tests/TestData.h"
#include "tests/mpegdll/MusicFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using mpegdll::Failure;
using mpegdll::MemoryInput;
using mpegdll::MpegDecoder;

namespace {

// Decodes what is left of the track; the number of sample frames.
int64_t DecodeToEnd(MpegDecoder& decoder)
{
    // Any size works for counting: each Decode fills part of the buffer and bytes / FrameBytes
    // turns it into frames. For example, with a FrameBytes of 4, a full 10000-byte buffer counts
    // 2500 frames.
    std::vector<uint8_t> buffer(10000);
    int64_t frames = 0;
    // A zero return ends the loop. Integer division drops any partial frame left at the end of a
    // chunk.
    while (const size_t bytes = decoder.Decode(buffer))
        frames += static_cast<int64_t>(bytes / decoder.Format().FrameBytes());
    return frames;
}

// Only Failure is caught here; any other exception passes through and fails the test.
int32_t FailureCode(auto&& request)
{
    try {
        request();
    } catch (const Failure& failure) {
        return failure.Code();
    }
    return MPEGDLL_OK;
}

// Seeks like memory but says it cannot, as a pipe would.
class UnseekableInput final : public mpegdll::MpegInput {
public:
    // Read, Size and Rewind go to an inner MemoryInput over the same bytes, so the decoder can
    // still start over, while Seek always fails and Seekable reports false.
    explicit UnseekableInput(std::span<const uint8_t> bytes) : memory_(bytes) {}
    ptrdiff_t Read(void* buffer, size_t size) override { return memory_.Read(buffer, size); }
    // Gives -1 for every seek, whatever the offset and origin.
    int64_t Seek(int64_t, int) override { return -1; }
    [[nodiscard]] int64_t Size() override { return memory_.Size(); }
    [[nodiscard]] bool Seekable() const override { return false; }
    bool Rewind() override { return memory_.Rewind(); }

private:
    MemoryInput memory_;
};

class MpegDecoderTest : public testing::Test {
protected:
    // Each test gets its own copy of the tone's bytes, read from the test data when the fixture is
    // built.
    std::vector<uint8_t> tone_ = ReadBytes(TestDataFile("music/tone-2s.mp3"));
};

TEST_F(MpegDecoderTest, DecodesTheToneToItsExactLengthAndDescribesIt)
{
    MemoryInput input(tone_);
    MpegDecoder decoder;
    decoder.OpenInput(input);

    // The format and length are known straight after OpenInput, before any decoding.
    EXPECT_EQ(decoder.Format(), (mpegdll::AudioFormat{kToneRate, 2}));
    EXPECT_NEAR(decoder.Length(), kToneFrames, kFramesTolerance);
    EXPECT_NEAR(DecodeToEnd(decoder), kToneFrames, kFramesTolerance);
    EXPECT_EQ(decoder.Layer(), 3);
    EXPECT_EQ(decoder.Bitrate(), 128);
    std::vector<uint8_t> buffer(4096);
    // A Decode after the end keeps returning 0; it neither fails nor starts over.
    EXPECT_EQ(decoder.Decode(buffer), 0u) << "the end stays the end";
}

TEST_F(MpegDecoderTest, SeeksAndRewindsWithinTheTrack)
{
    MemoryInput input(tone_);
    MpegDecoder decoder;
    decoder.OpenInput(input);

    // kToneRate frames make one second, so this lands half a second in, and what decodes after it
    // is the total less kToneRate / 2.
    decoder.SeekTo(kToneRate / 2);
    EXPECT_EQ(decoder.Position(), kToneRate / 2);
    EXPECT_NEAR(DecodeToEnd(decoder), kToneFrames - kToneRate / 2, kFramesTolerance);
    // Rewind returns the position to frame 0, and the whole track decodes again.
    decoder.Rewind();
    EXPECT_EQ(decoder.Position(), 0);
    EXPECT_NEAR(DecodeToEnd(decoder), kToneFrames, kFramesTolerance);
    // A target ten times the track's length does not throw; decoding afterwards yields nothing.
    decoder.SeekTo(10 * kToneFrames);
    EXPECT_EQ(DecodeToEnd(decoder), 0) << "a position past the end is the end";
}

TEST_F(MpegDecoderTest, AnInputThatCannotSeekIsReadAgainFromItsStart)
{
    UnseekableInput input(tone_);
    MpegDecoder decoder;
    decoder.OpenInput(input);

    // The refused seek leaves the read position at the start, so the whole track still decodes
    // afterwards.
    EXPECT_EQ(FailureCode([&] { decoder.SeekTo(kToneRate); }), MPEGDLL_INPUT_NOT_SEEKABLE);
    EXPECT_NEAR(DecodeToEnd(decoder), kToneFrames, kFramesTolerance);
    // Rewind still succeeds on an input whose Seek always fails, and the whole track decodes a
    // second time.
    decoder.Rewind();
    EXPECT_NEAR(DecodeToEnd(decoder), kToneFrames, kFramesTolerance);
}

TEST_F(MpegDecoderTest, RefusesWhatHoldsNoMpegAudio)
{
    const std::vector<uint8_t> corrupt = ReadBytes(TestDataFile("music/corrupt.mp3"));
    const std::vector<uint8_t> empty;
    // Both a corrupt file and zero bytes fail at OpenInput; the size in the message shows which
    // case failed.
    for (const auto* bytes : {&corrupt, &empty}) {
        MemoryInput input(*bytes);
        MpegDecoder decoder;
        EXPECT_EQ(FailureCode([&] { decoder.OpenInput(input); }), MPEGDLL_INPUT_ERROR) << bytes->size() << " bytes";
    }
    MpegDecoder decoder;
    // A path that does not exist fails with the same code as data that holds no audio.
    EXPECT_EQ(FailureCode([&] { decoder.OpenFile(TestDataFile("music/missing.mp3").string()); }), MPEGDLL_INPUT_ERROR);
}

TEST_F(MpegDecoderTest, ATruncatedTrackEndsWhereItsDataEnds)
{
    const std::vector<uint8_t> truncated = ReadBytes(TestDataFile("music/truncated.mp3"));
    MemoryInput input(truncated);
    MpegDecoder decoder;
    // OpenInput accepts the cut-off file; the shortfall shows only in how many frames decode.
    decoder.OpenInput(input);

    // 12000 of the file's 33017 bytes, less its leading tag frame.
    const int64_t expected = kToneFrames * 12000 / static_cast<int64_t>(tone_.size());
    EXPECT_NEAR(DecodeToEnd(decoder), expected, kFramesTolerance);
}

// Without a record of its length, the track is read through once for it, a file or a stream
// that can seek alike; then a seek lands where it was asked to. The track is made with sox and
// lame, which the Windows build has not.
#ifndef _WIN32
TEST_F(MpegDecoderTest, AVbrTrackWithoutARecordOfItsLengthHasItsTrueLength)
{
    TempFolder folder;
    // The test then expects about six seconds of audio, within one percent.
    const std::string file = MakeVbrFileWithoutLength(folder.Path(), "vbr.mp3", 1.0, 5.0);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    MemoryInput input(bytes);
    MpegDecoder fromFile;
    fromFile.OpenFile(file);
    MpegDecoder fromStream;
    fromStream.OpenInput(input);
    // The decoder reading the file by path and the one reading the same bytes from memory must
    // give the same answers.
    for (MpegDecoder* decoder : {&fromFile, &fromStream}) {
        const int64_t length = decoder->Length();
        // A separate decoder counts the frames by decoding them, so the length under test is
        // checked against real output.
        MpegDecoder counter;
        counter.OpenFile(file);
        const int64_t decoded = DecodeToEnd(counter);
        // Within one percent: a decoded count of 264600 frames allows a difference of 2646.
        EXPECT_NEAR(length, decoded, decoded / 100);
        EXPECT_NEAR(length, 6 * kToneRate, 6 * kToneRate / 100);

        // Position reports exactly the frame that was asked for, and the rest decodes to the
        // decoded total less four seconds.
        decoder->SeekTo(4 * kToneRate);
        EXPECT_EQ(decoder->Position(), 4 * kToneRate);
        EXPECT_NEAR(DecodeToEnd(*decoder), decoded - 4 * kToneRate, kFramesTolerance);
    }
}
#endif

} // namespace
