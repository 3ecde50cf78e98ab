// The sensor's report exchange below the C interface, against a scripted HID device.
#include "sensorlib/psykra_sensor.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sensorlib/psykra_readings.h"
#include "sensorlib/psykra_report.h"
#include "sensorlib/psykra_transport.h"

using Psykra::HidDevice;
using Psykra::Sensor;

namespace {

// One scripted answer to a Read call: result is what Read returns, and bytes are copied to the
// start of the caller's buffer.
struct Reply {
    int result;  // what Read returns: the byte count, 0 (time-out) or -1 (failure)
    std::vector<uint8_t> bytes;
};
// A full three-byte answer with result 3; the sensor's word is byte1 * 256 + byte2, so
// AnswerOf(0x19, 0xD3) gives 6611 and AnswerOf(0x05, 0xCE) gives 1486.
Reply AnswerOf(uint8_t byte1, uint8_t byte2) { return {3, {byte1, byte2, 0}}; }
// Both carry no bytes, so Read leaves the buffer untouched and only the result 0 or -1 reaches the
// sensor.
const Reply kTimeout{0, {}};
const Reply kFailure{-1, {}};

// A HID device that answers from a script and writes down every call.
class ScriptedDevice : public Psykra::SensorTransport {
  public:
    // Ignores the vendor and product it is asked for and returns every scripted device, so
    // matching vendor, product and version number is left to Sensor, as the selection test relies
    // on.
    std::vector<HidDevice> Enumerate(uint16_t, uint16_t) override {
        log.push_back("enumerate");
        return devices;
    }
    // Opening fails only for paths listed in unopenable; each attempt is logged either way.
    bool Open(const std::string& path) override {
        log.push_back("open " + path);
        return !unopenable.count(path);
    }
    void Close() override { log.push_back("close"); }
    // Logs each report byte in decimal, so CommandReport(1, 1) shows as "write 0 1 1 0";
    // writeFails makes every write refused, as an unplugged sensor would.
    bool Write(std::span<const uint8_t> report) override {
        std::ostringstream s;
        s << "write";
        for (uint8_t b : report) s << ' ' << int(b);
        log.push_back(s.str());
        return !writeFails;
    }
    // The time-out is logged, then the next scripted reply is consumed; once the queue is empty
    // every read reports a time-out (0).
    int Read(std::span<uint8_t> buffer, int timeoutMs) override {
        log.push_back("read " + std::to_string(timeoutMs));
        if (replies.empty()) return 0;
        const Reply r = replies.front();
        replies.pop_front();
        std::copy(r.bytes.begin(), r.bytes.end(), buffer.begin());
        return r.result;
    }
    // Only logs, so the waits between command and answer appear in the log without taking time.
    void Pause(int ms) override { log.push_back("pause " + std::to_string(ms)); }

    // By default one device whose vendor, product and version number a Sensor with its default
    // device ID accepts.
    std::vector<HidDevice> devices{{"sensor", 0x0C70, 0x0750, 0x0100}};
    std::set<std::string> unopenable;
    std::deque<Reply> replies;
    bool writeFails = false;
    // Every call in order; the tests compare it entry by entry to check the exchange.
    std::vector<std::string> log;
};

// Members are built in declaration order, so device exists before sensor is constructed around it.
struct Fixture {
    ScriptedDevice device;
    // The lambda captures this and returns device by reference, so a Fixture has to stay where it
    // was built while sensor uses it.
    Sensor sensor{[this]() -> Psykra::SensorTransport& { return device; }, [] { return std::string(); }};
};

using Log = std::vector<std::string>;

}  // namespace

// The first byte is always report ID 0; the two arguments follow as bytes 1 and 2, then a trailing
// 0.
TEST(PsykraReports, CommandReportStartsWithReportIdZero) {
    EXPECT_EQ(Psykra::CommandReport(0, 1), (std::array<uint8_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(Psykra::CommandReport(3, 0), (std::array<uint8_t, 4>{0, 3, 0, 0}));
}

// hidraw hands the answer over without its report ID 0: data byte 1 is the first byte.
TEST(PsykraReports, AnswerDataIsTakenFromTheFirstByteReceived) {
    struct Case {
        std::vector<uint8_t> received;
        std::optional<uint16_t> word;
    };
    // Fewer than three bytes yield no answer; bytes after the third are ignored, so {0x05, 0xCE,
    // 0x7F, ...} still gives 1486.
    const Case cases[] = {
        {{}, std::nullopt},
        {{0x19}, std::nullopt},
        {{0x19, 0xD3}, std::nullopt},
        {{0x19, 0xD3, 0x00}, 6611},
        {{0x05, 0xCE, 0x7F, 0xAA, 0xBB}, 1486},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received.size());
        const std::optional<Psykra::Answer> answer = Psykra::ParseAnswer(c.received);
        ASSERT_EQ(answer.has_value(), c.word.has_value());
        if (answer) {
            EXPECT_EQ(answer->Word(), *c.word);
        }
    }
    // Building an answer report and parsing it back yields the same word, 0x19D3 = 6611.
    const auto report = Psykra::AnswerReport({0x19, 0xD3});
    EXPECT_EQ(Psykra::ParseAnswer(report)->Word(), 6611);
}

// Temperature is command 0 with a 500 ms wait, humidity command 1 with 100 ms; each read allows
// 6000 ms, and the first Read searches and opens before writing.
TEST(PsykraSensor, ReadSendsTemperatureThenHumidityWithTheirWaits) {
    Fixture f;
    f.device.replies = {AnswerOf(0x19, 0xD3), AnswerOf(0x05, 0xCE)};
    EXPECT_EQ(f.sensor.Read(), 0);
    EXPECT_EQ(f.device.log, (Log{"enumerate", "open sensor", "write 0 0 1 0", "pause 500", "read 6000",
                                 "write 0 1 1 0", "pause 100", "read 6000"}));
    EXPECT_NEAR(f.sensor.GetTemp(), 24.9989, 1e-9);
    // The same dew point that DewPointOf gives for 24.9989 °C and 49.999909 % in the readings test
    // below.
    EXPECT_NEAR(f.sensor.GetDewPt(), 13.840270, 1e-6);
}

// A device is taken only if vendor 0x0C70, product 0x0750 and the version number set by SetDevID
// all match; the first such device that opens wins.
TEST(PsykraSensor, TakesTheFirstSensorWithTheDeviceIdThatOpens) {
    const std::vector<HidDevice> present = {
        {"other-vendor", 0x0C71, 0x0750, 0x0100}, {"other-product", 0x0C70, 0x0751, 0x0100},
        {"version-0200", 0x0C70, 0x0750, 0x0200}, {"first", 0x0C70, 0x0750, 0x0100},
        {"second", 0x0C70, 0x0750, 0x0100},
    };
    struct Case {
        const char* what;
        std::vector<HidDevice> devices;
        uint16_t deviceId;
        std::set<std::string> unopenable;
        std::string opened;  // "" for none
    };
    const Case cases[] = {
        {"first in order", present, 0x0100, {}, "first"},
        {"another version number after SetDevID", present, 0x0200, {}, "version-0200"},
        {"one that cannot be opened is passed over", present, 0x0100, {"first"}, "second"},
        {"none present", {}, 0x0100, {}, ""},
        {"no matching version number", present, 0x0300, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.device.devices = c.devices;
        f.device.unopenable = c.unopenable;
        f.sensor.SetDevID(c.deviceId);
        f.device.replies = {AnswerOf(0x19, 0xD3), AnswerOf(0x05, 0xCE)};
        // Status 2 means no sensor could be opened; 0 means both answers arrived.
        EXPECT_EQ(f.sensor.Read(), c.opened.empty() ? 2 : 0);
        std::string opened;
        // The last logged open of a path not marked unopenable is the one that succeeded, since a
        // failed open is logged too.
        for (const std::string& entry : f.device.log)
            if (entry.rfind("open ", 0) == 0 && !c.unopenable.count(entry.substr(5)))
                opened = entry.substr(5);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(f.sensor.Connected(), !c.opened.empty());
    }
}

// Which failures close the sensor (the next call searches again) and which keep it.
TEST(PsykraSensor, FailuresCloseTheSensorOrKeepIt) {
    // Status 3 (time-out) and 4 (write refused) close the sensor; 5 (read failure or short answer)
    // keeps it open.
    struct Case {
        const char* what;
        std::deque<Reply> replies;
        bool writeFails;
        int32_t status;
        bool stillConnected;
    };
    const Case cases[] = {
        {"answer not in time", {kTimeout}, false, 3, false},
        {"read failed", {kFailure}, false, 5, true},
        {"answer shorter than a report", {Reply{2, {0x19, 0xD3}}}, false, 5, true},
        {"command not taken (unplugged)", {}, true, 4, false},
        {"humidity answer not in time", {AnswerOf(0x19, 0xD3), kTimeout}, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.device.replies = c.replies;
        f.device.writeFails = c.writeFails;
        EXPECT_EQ(f.sensor.Read(), c.status);
        EXPECT_EQ(f.sensor.Connected(), c.stillConnected);
        ASSERT_FALSE(f.device.log.empty());
        // A close shows as the final log entry.
        EXPECT_EQ(f.device.log.back() == "close", !c.stillConnected);
        f.device.log.clear();
        f.device.writeFails = false;
        // A good exchange afterwards succeeds either way; only a closed sensor starts it with a
        // fresh enumerate.
        f.device.replies = {AnswerOf(0x19, 0xD3), AnswerOf(0x05, 0xCE)};
        EXPECT_EQ(f.sensor.Read(), 0);
        ASSERT_FALSE(f.device.log.empty());
        EXPECT_EQ(f.device.log.front() == "enumerate", !c.stillConnected);
    }
}

// Command 8 is tried first; an answer of (8, 1), the request echoed back, triggers command 5 with
// a 200 ms wait, whose answer must have byte 1 at 0 and byte 2 other than 255.
TEST(PsykraSensor, ReadTempOnlyFallsBackToTheAnalogInputOfAnOlderSensor) {
    const Log direct = {"pause 100", "write 0 8 1 0", "pause 750", "read 6000"};
    Log fallback = direct;
    fallback.insert(fallback.end(), {"pause 100", "write 0 5 1 0", "pause 200", "read 6000"});
    struct Case {
        const char* what;
        std::deque<Reply> replies;
        int32_t status;
        double tempOnly;
        Log exchange;
    };
    // 0x0866 = 2150 gives 21.50 °C; a refused answer leaves the value of a fresh Sensor, 20.49.
    const Case cases[] = {
        {"answered", {AnswerOf(0x08, 0x66)}, 0, 21.50, direct},
        {"request echoed, analog answer", {AnswerOf(8, 1), AnswerOf(0, 64)}, 0, 125.0, fallback},
        {"analog answer refused with 255", {AnswerOf(8, 1), AnswerOf(0, 255)}, 5, 20.49, fallback},
        {"analog answer with byte 1 set", {AnswerOf(8, 1), AnswerOf(1, 20)}, 5, 20.49, fallback},
        {"analog answer not in time", {AnswerOf(8, 1), kTimeout}, 3, 20.49, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.device.replies = c.replies;
        EXPECT_EQ(f.sensor.ReadTempOnly(), c.status);
        EXPECT_NEAR(f.sensor.GetTempOnly(), c.tempOnly, 1e-9);
        // The first two entries are the enumerate and the open.
        Log exchange(f.device.log.begin() + 2, f.device.log.end());  // after the search
        // A time-out appends a close after the read.
        if (c.status == 3) exchange.pop_back();                      // the close
        EXPECT_EQ(exchange, c.exchange);
    }
}

// The single-answer measurements: command, wait after it, and conversion.
TEST(PsykraSensor, OtherMeasurementsConvertTheirAnswer) {
    struct Case {
        const char* what;
        int32_t (Sensor::*read)();
        double (Sensor::*get)() const;
        std::string write;
        std::string wait;
        Reply answer;
        double value;
    };
    // External words are hundredths: 0x7530 = 30000 stays 300.00, while 0xFB11 = 64273 is above it
    // and becomes 642.73 - 655.23 = -12.5.
    const Case cases[] = {
        {"external 300.00 stays", &Sensor::ReadExternalTempOnly, &Sensor::GetExternalTempOnly,
         "write 0 9 1 0", "pause 750", AnswerOf(0x75, 0x30), 300.00},
        {"external 300.01 is below zero", &Sensor::ReadExternalTempOnly, &Sensor::GetExternalTempOnly,
         "write 0 9 1 0", "pause 750", AnswerOf(0x75, 0x31), 300.01 - 655.23},
        {"external -12.5", &Sensor::ReadExternalTempOnly, &Sensor::GetExternalTempOnly, "write 0 9 1 0",
         "pause 750", AnswerOf(0xFB, 0x11), -12.5},
        {"proximity", &Sensor::ReadIRprox, &Sensor::GetIRprox, "write 0 4 1 0", "pause 200", AnswerOf(7, 10),
         190},
        {"ultrasonic word", &Sensor::ReadUltrasonic, &Sensor::GetUltrasonic, "write 0 7 1 0", "pause 100",
         AnswerOf(0x12, 0x34), 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.device.replies = {c.answer};
        // Each case first opens the sensor, then waits 100 ms before its command, as the expected
        // log shows.
        EXPECT_EQ((f.sensor.*c.read)(), 0);
        EXPECT_NEAR((f.sensor.*c.get)(), c.value, 1e-9);
        EXPECT_EQ(f.device.log, (Log{"enumerate", "open sensor", "pause 100", c.write, c.wait, "read 6000"}));
    }
    // Inputs 1 to 3 use commands 6, 10 and 11, each followed by a 500 ms wait; the switch value is
    // byte 2 of the answer.
    for (int input : {1, 2, 3}) {
        SCOPED_TRACE(input);
        Fixture f;
        f.device.replies = {AnswerOf(0, static_cast<uint8_t>(200 + input))};
        EXPECT_EQ(f.sensor.ReadSwitch(input), 0);
        EXPECT_EQ(f.sensor.GetSwitch(input), 200 + input);
        const char* const writes[] = {"write 0 6 1 0", "write 0 10 1 0", "write 0 11 1 0"};
        ASSERT_GE(f.device.log.size(), 5u);
        // Entries 0 to 2 are the enumerate, the open and the 100 ms pause.
        EXPECT_EQ(f.device.log[3], writes[input - 1]);
        EXPECT_EQ(f.device.log[4], "pause 500");
    }
}

// SetDevID only affects the next search: the open sensor stays in use until a failure closes it.
TEST(PsykraSensor, SetDevIdWhileOpenWaitsForTheNextSearch) {
    Fixture f;
    f.device.devices.push_back({"sensor-0200", 0x0C70, 0x0750, 0x0200});
    f.device.replies = {AnswerOf(0x19, 0xD3), AnswerOf(0x05, 0xCE), AnswerOf(0x19, 0xD3), kTimeout};
    ASSERT_EQ(f.sensor.Read(), 0);
    f.sensor.SetDevID(0x0200);
    // The temperature answer arrives, the humidity read times out, and the sensor is closed.
    EXPECT_EQ(f.sensor.Read(), 3);  // still the first sensor, which stops answering
    f.device.log.clear();
    f.device.replies = {AnswerOf(0x19, 0xD3), AnswerOf(0x05, 0xCE)};
    EXPECT_EQ(f.sensor.Read(), 0);
    ASSERT_GE(f.device.log.size(), 2u);
    // Entry 0 is the enumerate; the new version number now selects the second device.
    EXPECT_EQ(f.device.log[1], "open sensor-0200");
}

// Where the dew-point formula has no answer, there is no dew point rather than NaN.
TEST(PsykraReadings, DewPointExistsOnlyForAHumidityAboveZero) {
    // A humidity of zero or below, a NaN humidity, and the temperature -237.7 all give no dew
    // point.
    struct Case {
        double celsius, rh;
        std::optional<double> dewPoint;
    };
    const Case cases[] = {
        {24.9989, 49.999909, 13.840270},
        {24.9989, 1.0, -34.797423},
        {24.9989, 0.0, std::nullopt},
        {24.9989, -0.0001, std::nullopt},
        {24.9989, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {-237.7, 50.0, std::nullopt},  // a temperature offset gone wild
    };
    for (const Case& c : cases) {
        // Names the temperature and humidity of a failing case in the test output.
        SCOPED_TRACE(testing::Message() << c.celsius << " C, " << c.rh << " %");
        const std::optional<double> dewPoint = Psykra::DewPointOf(c.celsius, c.rh);
        ASSERT_EQ(dewPoint.has_value(), c.dewPoint.has_value());
        if (dewPoint) {
            EXPECT_NEAR(*dewPoint, *c.dewPoint, 1e-6);
        }
    }
}
