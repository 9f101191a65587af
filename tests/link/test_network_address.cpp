/*
 * Checks how text is told apart as a network address or a device name, read into kind, host and
 * port, and written back, and how a list of both is split at its colons. Recognising and reading
 * are separate steps: a text can count as a network name by its beginning and still give no
 * address. The cases are tables, each row run as a test of its own.
 */
#include "link/network_address.h"

#include <gtest/gtest.h>

#include <string>

// One text and what it should be read as. The defaults serve the invalid rows, which stop at valid
// because the test compares nothing further for them.
struct Named {
    const char* name;
    const char* text;
    bool valid;
    NetworkAddress::Kind kind = NetworkAddress::Kind::Raw;
    const char* host = "";
    int port = 0;
    const char* written = "";
};

class NetworkNames : public testing::TestWithParam<Named> {};

TEST_P(NetworkNames, AreReadWholeOrNotAtAll) {
    const Named& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_TRUE(is_network_name(text));
    const auto address = network_address(text);
    // Has to stop the test on a mismatch, since the address is dereferenced below.
    ASSERT_EQ(address.has_value(), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(address->kind, c.kind);
    EXPECT_EQ(address->host, QString::fromUtf8(c.host));
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(network_name(*address), QString::fromUtf8(c.written));
}

using K = NetworkAddress::Kind;
// Ports from 1 to 65535 can be accepted: 0 and 65536 are both turned down. An IPv6 host needs its
// brackets, as its own colons could not be told from the one before the port.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkNames,
    testing::Values(Named{"Raw", "socket://127.0.0.1:47001", true, K::Raw, "127.0.0.1", 47001,
                          "socket://127.0.0.1:47001"},
                    Named{"TcpIsRaw", "tcp://cabinet.local:4001", true, K::Raw, "cabinet.local",
                          4001, "socket://cabinet.local:4001"},
                    Named{"Rfc2217", "rfc2217://10.0.0.5:2217", true, K::Rfc2217, "10.0.0.5", 2217,
                          "rfc2217://10.0.0.5:2217"},
                    Named{"Ipv6InBrackets", "rfc2217://[::1]:7000", true, K::Rfc2217, "::1", 7000,
                          "rfc2217://[::1]:7000"},
                    Named{"SchemeInCapitals", "SOCKET://h:1", true, K::Raw, "h", 1, "socket://h:1"},
                    Named{"NoPort", "socket://127.0.0.1", false},
                    Named{"EmptyPort", "socket://127.0.0.1:", false},
                    Named{"PortZero", "socket://127.0.0.1:0", false},
                    Named{"PortTooLarge", "socket://127.0.0.1:65536", false},
                    Named{"PortNotANumber", "socket://h:12a", false},
                    Named{"NoHost", "socket://:4000", false},
                    Named{"Ipv6WithoutBrackets", "socket://::1:4000", false},
                    Named{"BracketsAroundNoIpv6", "socket://[host]:4000", false},
                    Named{"APathBehind", "socket://h:4000/x", false},
                    Named{"OptionsBehind", "rfc2217://h:4000?logging=debug", false}),
    [](const testing::TestParamInfo<Named>& param_info) {
        return std::string(param_info.param.name);
    });

// "socket:/x" has only one slash after the colon, which is not enough to make it a network name.
TEST(NetworkNames, ADeviceIsNone) {
    for (const char* device : {"/dev/ttyUSB0", "COM3", "socket:/x", "memory/0"}) {
        EXPECT_FALSE(is_network_name(QString::fromUtf8(device))) << device;
        EXPECT_FALSE(network_address(QString::fromUtf8(device))) << device;
    }
}

// A list and its entries in their order; empty entries are left out.
struct Listed {
    const char* name;
    const char* list;
    QStringList entries;
};

class PortLists : public testing::TestWithParam<Listed> {};

// An address runs to the end of its port number; devices end at each ':'.
TEST_P(PortLists, SplitAddressesWhole) {
    EXPECT_EQ(split_port_list(QString::fromUtf8(GetParam().list)), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortLists,
    testing::Values(
        Listed{"Devices", "/dev/ttyUSB0:/dev/pts/7", {"/dev/ttyUSB0", "/dev/pts/7"}},
        Listed{"AddressesBetweenDevices",
               "/dev/pts/3:socket://127.0.0.1:4000:rfc2217://[::1]:4001:/dev/pts/4",
               {"/dev/pts/3", "socket://127.0.0.1:4000", "rfc2217://[::1]:4001", "/dev/pts/4"}},
        Listed{"AddressLast", "/dev/pts/3:tcp://h:1", {"/dev/pts/3", "tcp://h:1"}},
        Listed{"EmptyEntriesDropped", "::/dev/pts/3::", {"/dev/pts/3"}},
        // Garbage behind a port stays with its address, which then reads as none.
        Listed{"GarbageKeptWithItsAddress",
               "socket://h:40x:/dev/pts/3",
               {"socket://h:40x", "/dev/pts/3"}},
        Listed{"AddressWithoutPort", "socket://h", {"socket://h"}},
        // A missing port does not take the next device with it.
        Listed{"AddressWithoutPortBeforeDevice",
               "socket://cabinet:/dev/pts/3",
               {"socket://cabinet", "/dev/pts/3"}},
        Listed{"AddressWithEmptyPortLast", "/dev/pts/3:socket://h:", {"/dev/pts/3", "socket://h"}}),
    [](const testing::TestParamInfo<Listed>& param_info) {
        return std::string(param_info.param.name);
    });
