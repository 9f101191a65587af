/*
 * Drives a Telnet codec with hand-written server bytes and compares the data it passes on, the
 * replies it sends and whether it becomes ready. start() gives the opening requests; once the
 * server agrees, take() replies with the line settings, and matching answers make ready() true.
 * One table runs the receiving side over split reads, another puts a dissenting answer ahead of
 * agreeing ones. put() is checked apart, with binary agreed and without.
 */
#include "link/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telnet;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Taken {
    Bytes data;
    Bytes reply;
};

// Data and replies collect over the reads while the codec keeps its own state between calls of
// take(), so a case can cut a sequence at any place and still name one result.
Taken feed(TelnetCodec& codec, const std::vector<Bytes>& reads) {
    Taken out;
    for (const Bytes& read : reads) codec.take(read, out.data, out.reply);
    return out;
}

// The settings as the codec asks for them, and a server's answers that agree.
const Bytes kSettings = {IAC, SB, 44,  1,   0x00, 0x00, 0x96, 0x00, IAC, SE,  IAC, SB,  44,
                         2,   8,  IAC, SE,  IAC,  SB,   44,   3,    1,   IAC, SE,  IAC, SB,
                         44,  4,  1,   IAC, SE,   IAC,  SB,   44,   5,   1,   IAC, SE};
// The commands are those of kSettings plus 100, with the same values. The baud rate is big-endian:
// 0x00009600 is 38400.
const Bytes kAnswers = {IAC, SB,  44,  101, 0x00, 0x00, 0x96, 0x00, IAC, SE,  IAC, SB,  44,
                        102, 8,   IAC, SE,  IAC,  SB,   44,   103,  1,   IAC, SE,  IAC, SB,
                        44,  104, 1,   IAC, SE,   IAC,  SB,   44,   105, 1,   IAC, SE};

// A codec through the opening, as a device server that agrees to all of it.
TelnetCodec agreed() {
    TelnetCodec codec;
    codec.start();
    // The order matters: the agreed options make the codec send its settings, and the second read
    // answers them. The replies are dropped here.
    feed(codec, {{IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DO, COM_PORT_OPTION}, kAnswers});
    return codec;
}

}  // namespace

TEST(TelnetCodec, OpensWithBinaryBothWaysAndTheComPortOption) {
    TelnetCodec codec;
    EXPECT_EQ(codec.start(), (Bytes{IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, 44}));
    EXPECT_FALSE(codec.ready());
}

// The opening of a server that first offers its own options, then agrees.
TEST(TelnetCodec, AnswersTheServersOpeningAndSetsTheControllersLine) {
    TelnetCodec codec;
    codec.start();
    // WILL SGA and DO SGA are accepted with DO and WILL, and WILL 1 is refused with DONT 1. DONT 1
    // gets no reply, as that option is already off. The last three agree to what start() asked, so
    // they are not acknowledged again but release the settings.
    const Taken t = feed(
        codec, {{IAC, WILL,   SGA, IAC,  DO,     SGA, IAC, WILL,           1, IAC, DONT, 1, IAC,
                 DO,  BINARY, IAC, WILL, BINARY, IAC, DO,  COM_PORT_OPTION}});
    Bytes reply = {IAC, DO, SGA, IAC, WILL, SGA, IAC, DONT, 1};
    reply.insert(reply.end(), kSettings.begin(), kSettings.end());
    EXPECT_EQ(t.reply, reply);
    EXPECT_TRUE(t.data.empty());
    EXPECT_FALSE(codec.ready());
    // The answers may come in any pieces.
    Taken answers;
    // One byte per call cuts each answer at every possible place.
    for (const std::uint8_t c : kAnswers) codec.take(Bytes{c}, answers.data, answers.reply);
    EXPECT_TRUE(answers.data.empty());
    EXPECT_TRUE(answers.reply.empty());
    EXPECT_TRUE(codec.ready());
    EXPECT_EQ(codec.refusal(), TelnetRefusal::None);
}

struct Received {
    // Becomes the last part of the test's name, so it must be unique and hold letters, digits or
    // underscores.
    const char* name;
    bool binary;  // after an agreed opening, or before any
    std::vector<Bytes> reads;
    Bytes data;
    Bytes reply;
};

class TelnetReceived : public testing::TestWithParam<Received> {};

TEST_P(TelnetReceived, IsTheDevicesBytesAlone) {
    const Received& c = GetParam();
    // Without binary the codec has not even had start() called; take() must work in that state
    // too.
    TelnetCodec codec = c.binary ? agreed() : TelnetCodec{};
    const Taken t = feed(codec, c.reads);
    EXPECT_EQ(t.data, c.data);
    EXPECT_EQ(t.reply, c.reply);
}

// In the escaped FF case the payload's first two IACs are one data byte, and the third ends the
// subnegotiation only with the SE of the next read. The CR cases differ by mode: without binary
// the NUL after a CR is dropped, with binary it is data. In the last case WONT 31 and DONT 24
// confirm what was just refused, so answering them again could start a loop.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetReceived,
    testing::Values(
        Received{"IacIacIsOneFF", true, {{0xA5, IAC, IAC, 0x12}}, {0xA5, 0xFF, 0x12}, {}},
        Received{
            "IacIacSplitAcrossReads", true, {{0xA5, IAC}, {IAC, 0x12}}, {0xA5, 0xFF, 0x12}, {}},
        Received{"OptionSplitAcrossReads",
                 true,
                 {{0xA5, IAC}, {WILL}, {1, 0x06}},
                 {0xA5, 0x06},
                 {IAC, DONT, 1}},
        Received{"SubnegotiationInTheMiddleOfAFrame",
                 true,
                 {{0xA5, 0x05, IAC, SB, 44, 107, 0x30, IAC, SE, 0x09, 0x5A}},
                 {0xA5, 0x05, 0x09, 0x5A},
                 {}},
        Received{"SubnegotiationSplitWithAnEscapedFF",
                 true,
                 {{0x01, IAC, SB, 44, 106}, {IAC, IAC, IAC}, {SE, 0x02}},
                 {0x01, 0x02},
                 {}},
        Received{"NopAndGoAheadCarryNothing",
                 true,
                 {{0x01, IAC, 241, 0x02, IAC, 249}},
                 {0x01, 0x02},
                 {}},
        Received{
            "CrStaysACrWithBinary", true, {{0x0D, 0x00, 0x0D, 0x0A}}, {0x0D, 0x00, 0x0D, 0x0A}, {}},
        Received{
            "CrNulIsACrWithoutBinary", false, {{0x41, 0x0D, 0x00, 0x42}}, {0x41, 0x0D, 0x42}, {}},
        Received{"CrNulSplitAcrossReads", false, {{0x0D}, {0x00, 0x0D}, {0x00}}, {0x0D, 0x0D}, {}},
        Received{"CrLfStaysWithoutBinary", false, {{0x0D, 0x0A}}, {0x0D, 0x0A}, {}},
        Received{"AnUnknownOptionIsRefusedOnce",
                 true,
                 {{IAC, DO, 24, IAC, WILL, 31, IAC, WONT, 31, IAC, DONT, 24}},
                 {},
                 {IAC, WONT, 24, IAC, DONT, 31}}),
    [](const testing::TestParamInfo<Received>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(TelnetCodec, EscapesFFAndNoCrWithBinary) {
    const TelnetCodec codec = agreed();
    Bytes out;
    // Three of the five bytes are FF and are doubled, which gives eight; the CR gets no NUL.
    codec.put(Bytes{0xA5, 0xFF, 0x0D, 0xFF, 0xFF}, out);
    EXPECT_EQ(out, (Bytes{0xA5, 0xFF, 0xFF, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(TelnetCodec, SendsCrAsCrNulWithoutBinary) {
    const TelnetCodec codec;
    Bytes out;
    // FF is doubled in this mode too, while the LF goes out as it is.
    codec.put(Bytes{0x0D, 0x0A, 0xFF}, out);
    EXPECT_EQ(out, (Bytes{0x0D, 0x00, 0x0A, 0xFF, 0xFF}));
}

struct Refused {
    const char* name;
    Bytes answer;
    TelnetRefusal refusal;
    // Compared for TelnetRefusal::Setting alone, so the other cases leave both at 0.
    std::uint8_t command = 0;
    std::uint32_t value = 0;
};

class TelnetRefused : public testing::TestWithParam<Refused> {};

TEST_P(TelnetRefused, SaysWhatTheServerWouldNotDo) {
    const Refused& c = GetParam();
    TelnetCodec codec;
    codec.start();
    Taken t = feed(codec, {{IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DO, COM_PORT_OPTION}});
    Bytes answers = kAnswers;
    // The refusal comes first and the full set of agreeing answers follows in the same read. Later
    // agreement must not undo it: after 9600 the server also confirms 38400, yet the codec stays
    // unready and still reports 9600.
    answers.insert(answers.begin(), c.answer.begin(), c.answer.end());
    t = feed(codec, {answers});
    EXPECT_FALSE(codec.ready());
    EXPECT_EQ(codec.refusal(), c.refusal);
    if (c.refusal == TelnetRefusal::Setting) {
        // Stops here when empty, as the next lines dereference it.
        ASSERT_TRUE(codec.refused_setting());
        EXPECT_EQ(codec.refused_setting()->command, c.command);
        EXPECT_EQ(codec.refused_setting()->value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetRefused,
    testing::Values(
        Refused{"BinaryToServer", {IAC, DONT, BINARY}, TelnetRefusal::BinaryToServer},
        Refused{"BinaryFromServer", {IAC, WONT, BINARY}, TelnetRefusal::BinaryFromServer},
        Refused{"ComPortOption", {IAC, DONT, COM_PORT_OPTION}, TelnetRefusal::ComPortOption},
        Refused{"BaudRate",
                {IAC, SB, 44, 101, 0x00, 0x00, 0x25, 0x80, IAC, SE},
                TelnetRefusal::Setting,
                SET_BAUDRATE,
                9600},
        Refused{"Parity", {IAC, SB, 44, 103, 2, IAC, SE}, TelnetRefusal::Setting, SET_PARITY, 2}),
    [](const testing::TestParamInfo<Refused>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(TelnetCodec, AServerThatRefusesTheOptionFromTheStartIsNeverReady) {
    TelnetCodec codec;
    codec.start();
    // The 0x41 behind the refusal must still arrive as data.
    const Taken t =
        feed(codec, {{IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DONT, COM_PORT_OPTION, 0x41}});
    EXPECT_EQ(t.data, Bytes{0x41});
    EXPECT_TRUE(t.reply.empty());  // nothing is set on a port it will not set
    EXPECT_FALSE(codec.ready());
    EXPECT_EQ(codec.refusal(), TelnetRefusal::ComPortOption);
}
