#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <memory>
#include <string>

#include "bell_output_lock.h"
#include "ui_test_support.h"

namespace {

// Outputs of this test run's own, in the system's own place, so that no other run or copy
// of the program is disturbed; their lock files, where there are files, go at the end.
class BellOutputLockTest : public ::testing::Test {
  protected:
    std::string Output(const std::string& name) {
        std::string output =
            "test-" + std::to_string(QCoreApplication::applicationPid()) + "-" + name;
        outputs_.push_back(output);
        return output;
    }
    void TearDown() override {
        for (const std::string& output : outputs_) {
            QFile::remove(QString::fromStdString(TBellOutputLock::DefaultPrefix() +
                                                 BellOutputLockName(output) + ".lock"));
        }
    }

  private:
    std::vector<std::string> outputs_;
};

TEST_F(BellOutputLockTest, AnOutputHasOneHolderWhateverTheDataFolder) {
    const std::string port = Output("port-378");
    auto first = std::make_unique<TBellOutputLock>(port);
    ASSERT_TRUE(first->Acquired());
    {
        const TWorkingFolder otherDataFolder;
        EXPECT_FALSE(TBellOutputLock(port).Acquired());
        // Another output, and a device path standing for one, stay free.
        EXPECT_TRUE(TBellOutputLock(Output("port-278")).Acquired());
        const std::string device = Output("relay-/dev/ttyUSB0");
        const TBellOutputLock board(device);
        EXPECT_TRUE(board.Acquired());
        EXPECT_FALSE(TBellOutputLock(device).Acquired());
    }
    // The holder's end frees the output for the next copy.
    first.reset();
    EXPECT_TRUE(TBellOutputLock(port).Acquired());
}

}  // namespace
