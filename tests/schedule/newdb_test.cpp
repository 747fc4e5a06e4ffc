/*
 * Runs the real tool as a child process in a scratch folder and judges it by its exit status, its
 * two output streams and what the folder holds afterwards. Run sends the streams to files in a
 * second folder, overwriting those of the run before, so Read must follow the Run it is about. The
 * first test then opens the made file through the application's own table classes, which shows
 * that the tool and those classes agree on its layout.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "ado_connection.h"
#include "ado_table.h"
#include "locale_time_format.h"
#include "scratch_folder.h"
#include "time_format.h"

namespace fs = std::filesystem;

namespace {

class NewDbTest : public ::testing::Test {
  protected:
    // The output files stay outside the tool's folder, which must hold nothing but its file.
    void SetUp() override {
        out_ = logs_.Path("out");
        err_ = logs_.Path("err");
    }

    // Runs the tool in the folder with the given arguments; returns its exit status.
    int Run(const std::string& arguments = "") {
        // The paths are quoted for the shell, but the arguments are not, so that "--help extra"
        // reaches the tool as two arguments.
        const std::string command = "cd '" + folder_.string() + "' && '" ZVONAR_NEWDB "' " +
                                    arguments + " >'" + out_.string() + "' 2>'" + err_.string() +
                                    "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, so it has to be unpacked. A shell
        // ended by a signal gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TScratchFolder workFolder_;
    TScratchFolder logs_;
    // Bound to what workFolder_ returns, so workFolder_ must stay declared above it: members are
    // initialised in order of declaration.
    const fs::path& folder_ = workFolder_.Folder();
    fs::path out_;
    fs::path err_;
};

TEST_F(NewDbTest, MakesBothTablesWithOneRecordEach) {
    ASSERT_EQ(Run(), 0) << Read(err_);
    EXPECT_NE(Read(out_).find("Baza.db"), std::string::npos);
    // Nothing but the database is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1);

    TADOConnection connection((folder_ / "Baza.db").string());
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    zvon.Open();
    vkl.Open();
    ASSERT_EQ(zvon.FieldCount(), 40);
    ASSERT_EQ(vkl.FieldCount(), 40);
    EXPECT_EQ(zvon.RecordCount(), 1);
    EXPECT_EQ(vkl.RecordCount(), 1);

    // The tool inherits this process's environment, so the expected times are built in the
    // locale's form rather than written out.
    const TimeFormat format = TimeFormatFromLocale();
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), FormatTimeText(format, {8, 0, 0}));
    EXPECT_EQ(zvon.FieldByName("z21").AsString(), FormatTimeText(format, {8, 45, 0}));
    for (int k = 1; k <= 40; ++k) {
        const std::string name = std::to_string(k);
        EXPECT_EQ(zvon.Fields(k - 1).FieldName(), "z" + name);
        EXPECT_EQ(vkl.Fields(k - 1).FieldName(), "r" + name);
        EXPECT_FALSE(zvon.Fields(k - 1).AsString().empty()) << k;
        // Fields 21 to 40 repeat the lesson numbers 1 to 20: k = 27 is lesson 7 and on, k = 28 is
        // lesson 8 and off.
        const int lesson = k > 20 ? k - 20 : k;
        EXPECT_EQ(vkl.Fields(k - 1).AsString(), lesson <= 7 ? "True" : "False") << k;
    }
}

TEST_F(NewDbTest, RefusesAnExistingFile) {
    const fs::path file = folder_ / "Baza.db";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the tool starts.
    std::ofstream(file) << "keep me";
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(Read(err_).find("Baza.db already exists; nothing written"), std::string::npos);
    EXPECT_EQ(Read(file), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1);
}

// Every command line answers and makes nothing: a user who asks for help gets no database.
TEST_F(NewDbTest, CommandLineAnswersWithoutMakingAFile) {
    struct Case {
        std::string arguments;
        int status;
        std::string out;
        std::string err;
    };
    const std::string usage = "Использование: zvonar-newdb [--help | --version]";
    const std::string refused = "zvonar-newdb: неизвестный параметр: ";
    const Case cases[] = {
        {"--help", 0, usage, ""},
        {"-h", 0, usage, ""},
        {"--version", 0, "zvonar-newdb 1.", ""},
        {"--bogus", 2, "", refused + "--bogus"},
        {"--help extra", 2, "", refused + "extra"},
        {"Baza.db", 2, "", refused + "Baza.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Run(c.arguments), c.status);
        // Each stream begins with the text given, or is empty when none is.
        for (const auto& [text, path] : {std::pair{c.out, out_}, std::pair{c.err, err_}}) {
            // An empty text is a prefix of anything, so it is tested apart and demands an empty
            // stream.
            const std::string written = Read(path);
            EXPECT_TRUE(text.empty() ? written.empty() : written.rfind(text, 0) == 0) << written;
        }
        // Checked after each run, because the cases share one folder.
        EXPECT_TRUE(fs::is_empty(folder_));
    }
}

}  // namespace
