// tests/platform/q7r/logger_test.cpp - the library's logger: one instance,
// the acceptance rule, the memory sink and the console destination.
#include <gtest/gtest.h>

#include <q7r/logger.h>
#include <zr/zr.h>

#include <string>

namespace {

using Q7R::LogLevel;
using Q7R::Logger;

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        logger->clearRecords();
        logger->setLevel(LogLevel(LogLevel::Info));
    }
    void TearDown() override {
        logger->clearRecords();
        logger->setLevel(LogLevel(LogLevel::Info));
        logger->setConsoleOutput(true);
    }
    Logger* logger = Logger::instance();
};

const LogLevel::Setting kSettings[] = {LogLevel::All,   LogLevel::Trace, LogLevel::Debug, LogLevel::Info,
                                       LogLevel::Warning, LogLevel::Error, LogLevel::Fatal, LogLevel::Off};

TEST_F(LoggerTest, LevelsCarryTheirOwnNameAndValueOverTheHostLevel) {
    const char* names[] = {"All", "Trace", "Debug", "Info", "Warning", "Error", "Fatal", "Off"};
    const int values[] = {0, 62, 63, 64, 127, 192, 193, 255};
    for (int k = 0; k < 8; ++k) {
        const LogLevel level(kSettings[k]);
        EXPECT_STREQ(level.getName(), names[k]);
        EXPECT_EQ(level.getValue(), values[k]);
        const Tolvane::System::Level& base = level;
        EXPECT_EQ(base.severity(), values[k]) << names[k];
    }
    EXPECT_STREQ(LogLevel().getName(), "Off") << "a level not yet known is Off";
    LogLevel copy(LogLevel::Trace);
    copy = LogLevel(LogLevel::Fatal);
    EXPECT_STREQ(copy.getName(), "Fatal");
    EXPECT_EQ(static_cast<const Tolvane::System::Level&>(copy).severity(), 193);
}

TEST_F(LoggerTest, OneLoggerStartingAtInfo) {
    EXPECT_EQ(Logger::instance(), logger);
    EXPECT_STREQ(logger->getLevel().getName(), "Info");
}

TEST_F(LoggerTest, AcceptsLevelsAtOrAboveTheCurrentOneAndNothingAtOff) {
    for (LogLevel::Setting current : kSettings) {
        logger->setLevel(LogLevel(current));
        for (LogLevel::Setting message : kSettings) {
            const bool expected = current != LogLevel::Off && message != LogLevel::Off && message >= current;
            EXPECT_EQ(logger->isLoggable(LogLevel(message)), expected)
                << "current " << LogLevel(current).getName() << ", message " << LogLevel(message).getName();
        }
    }
}

TEST_F(LoggerTest, KeptMessagesReachTheSinkAndTheConsole) {
    zr::PrintCapture console;
    logger->log(LogLevel(LogLevel::Warning), "%d%% of %s", 5, "it");
    logger->log(LogLevel(LogLevel::Debug), "dropped %s", "below Info");
    logger->log(LogLevel(LogLevel::Off), "dropped %s", "at Off");
    ASSERT_EQ(logger->records().size(), 1u);
    EXPECT_STREQ(logger->records()[0].level.getName(), "Warning");
    EXPECT_EQ(logger->records()[0].text, "5% of it");
    EXPECT_EQ(console.text(), "Warning: 5% of it\n");

    logger->setConsoleOutput(false);
    logger->log(LogLevel(LogLevel::Error), "%s", "quiet");
    EXPECT_EQ(console.text(), "Warning: 5% of it\n");
    EXPECT_EQ(logger->records().back().text, "quiet");
}

TEST_F(LoggerTest, TheSinkKeepsTheLatestRecordsOnly) {
    logger->setConsoleOutput(false);
    for (std::size_t k = 0; k < Logger::kSinkCapacity + 3; ++k) logger->log(LogLevel(LogLevel::Info), "%zu", k);
    ASSERT_EQ(logger->records().size(), Logger::kSinkCapacity);
    EXPECT_EQ(logger->records().front().text, "3");
    EXPECT_EQ(logger->records().back().text, std::to_string(Logger::kSinkCapacity + 2));
}

} // namespace
