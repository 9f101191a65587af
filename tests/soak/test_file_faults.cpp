// Both endurance tests running in the window while their log files go away
// or cannot be written: each file's failure is reported once, every lost
// row is counted, the tests go on, and rows are written again once the
// files can be.

#include "app/dialogs.h"
#include "app/form_main.h"
#include "diag/endurance_test.h"
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"
#include "files/text_file.h"
#include "link/wsc32.h"
#include "sim/controller_model.h"
#include "support/fixed_time.h"
#include "support/form_peer.h"
#include "support/full_disk.h"
#include "support/model_line.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <QTimer>
#include <ostream>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FileFaultTest : public ::testing::Test {
  protected:
    QTemporaryDir tmp;
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> device = sio.add_port();
    ScriptedDialogs dialogs;
    ControllerModel model{5};
    std::unique_ptr<TFormMain> form;
    QString folder;
    QString sensor_csv;
    QString empfang_csv;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(folder));
        sensor_csv = folder + QStringLiteral("/sensor.csv");
        empfang_csv = folder + QStringLiteral("/empfang.csv");
        attach_model(model, device);
        form = std::make_unique<TFormMain>(sio, dialogs, [] { return kFixedTime; });
        clock_by_ticks(*form);
        form->FormActivate();
        peer(form).main_timer()->stop();
        run(4);
        ASSERT_EQ(peer(form).connection_label()->text(), "  Connected");
    }
    void TearDown() override {
        form.reset();
        detach_model(model, device);
    }

    void run(int n) {
        for (int i = 0; i < n; ++i) {
            form->tick();
            model.advance(50);
        }
    }
    void start_tests(const QString& sensor_file, const QString& empfang_file) {
        dialogs.answers.push_back(empfang_file);
        peer(form).reception_page()->reception_test_button->click();
        run(1);
        peer(form).sensor_page()->Edit_AInt->setText(QStringLiteral("0"));
        dialogs.answers.push_back(sensor_file);
        peer(form).sensor_page()->bt_ZK3_DT->click();
        ASSERT_TRUE(peer(form).sensor_test()->running());
        ASSERT_TRUE(peer(form).empfang_test()->running());
        model.set_xcode_interval_ms(200);
    }
    // Frames of a type the window has taken from the line so far: sent by
    // the model and no longer waiting in the port's queue.
    std::uint64_t taken(TeleType kind) const {
        const std::uint8_t type = type_code(kind);
        std::uint64_t queued = 0;
        for (std::size_t at = 0; at + 5 <= device->to_pc.size();
             at += std::size_t{device->to_pc[at + 2]} + 5)
            if (device->to_pc[at + 1] == type) ++queued;
        return model.counters().intact_by_type[type] - queued;
    }
    std::uint64_t answers() const {
        return taken(TeleType::SendSensorstatus) + taken(TeleType::Xcode);
    }
    std::uint64_t lost_rows() {
        return peer(form).sensor_test()->rows().not_written() +
               peer(form).empfang_test()->rows().not_written();
    }

    static QList<QByteArray> lines(const QString& path) {
        QList<QByteArray> out = read_file_bytes(path).split('\n');
        if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
        return out;
    }
    static bool is_row(const QByteArray& line) {
        return !line.startsWith("Windrichtung;") && !line.startsWith("Empfangener Code;") &&
               line.endsWith("\r");
    }
    // Runs n ticks and checks that every answer became a row in a file
    // that had been removed: the header, then exactly the rows of these ticks.
    void expect_rows_in_new_files(int n) {
        const std::uint64_t s0 = taken(TeleType::SendSensorstatus);
        const std::uint64_t x0 = taken(TeleType::Xcode);
        const std::size_t errors = dialogs.errors().size();
        run(n);
        auto sensor_rows = lines(sensor_csv);
        auto xcode_rows = lines(empfang_csv);
        ASSERT_FALSE(sensor_rows.isEmpty());
        ASSERT_FALSE(xcode_rows.isEmpty());
        EXPECT_EQ(sensor_rows.takeFirst(), to_windows1252(sensor_csv_header()) + '\r');
        EXPECT_EQ(xcode_rows.takeFirst(), to_windows1252(xcode_csv_header()) + '\r');
        EXPECT_EQ(static_cast<std::uint64_t>(sensor_rows.size()),
                  taken(TeleType::SendSensorstatus) - s0);
        EXPECT_EQ(static_cast<std::uint64_t>(xcode_rows.size()), taken(TeleType::Xcode) - x0);
        EXPECT_GT(sensor_rows.size(), 0);
        EXPECT_GT(xcode_rows.size(), 0);
        for (const auto& row : sensor_rows) EXPECT_TRUE(is_row(row)) << row.toStdString();
        for (const auto& row : xcode_rows) EXPECT_TRUE(is_row(row)) << row.toStdString();
        EXPECT_EQ(sensor_rows.value(0).count(';'), 20);
        EXPECT_EQ(xcode_rows.value(0).count(';'), 4);
        EXPECT_EQ(dialogs.errors().size(), errors);
    }
};

TEST_F(FileFaultTest, DeletedLogFilesAreCreatedAgainWithHeader) {
    start_tests(sensor_csv, empfang_csv);
    run(20);
    EXPECT_GT(lines(sensor_csv).size(), 1);
    EXPECT_GT(lines(empfang_csv).size(), 1);

    ASSERT_TRUE(QFile::remove(sensor_csv));
    ASSERT_TRUE(QFile::remove(empfang_csv));
    expect_rows_in_new_files(40);
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_TRUE(peer(form).sensor_test()->running());
    EXPECT_TRUE(peer(form).empfang_test()->running());
}

struct Paths {
    QString folder, sensor, empfang;
};

struct Fault {
    const char* name;
    const char* error;  // as the error box shows it
    std::function<void(const Paths&)> make;
    std::function<void(const Paths&)> heal;
};

void PrintTo(const Fault& fault, std::ostream* os) {
    *os << fault.name;
}

class FileFaultCases : public FileFaultTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FileFaultCases, EachFilesFailureIsReportedOnceEveryLostRowCountedLaterRowsWritten) {
    const Fault& fault = GetParam();
    const Paths paths{folder, sensor_csv, empfang_csv};
    start_tests(sensor_csv, empfang_csv);
    run(20);

    fault.make(paths);
    const std::uint64_t before = answers();
    const std::uint64_t requests = model.counters().requests;
    const std::size_t errors = dialogs.errors().size();
    run(60);
    const std::uint64_t lost = answers() - before;
    EXPECT_GE(lost, 60u + 14u);  // a poll every tick, an X-code every fourth
    // One error box per file, each with the reason; every lost row counted.
    const std::vector<QString> shown = dialogs.errors();
    ASSERT_EQ(shown.size() - errors, 2u);
    for (std::size_t i = errors; i < shown.size(); ++i) EXPECT_EQ(shown[i], fault.error);
    EXPECT_EQ(lost_rows(), lost);
    // The tests went on asking and logging.
    EXPECT_EQ(model.counters().requests - requests, 60u);
    EXPECT_TRUE(peer(form).sensor_test()->running());
    EXPECT_TRUE(peer(form).empfang_test()->running());
    EXPECT_EQ(peer(form).sensor_page()->L_aktiv->text(), "aktiv");
    EXPECT_EQ(peer(form).reception_page()->reception_state_label->text(), "aktiv");

    fault.heal(paths);
    expect_rows_in_new_files(40);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFaultCases,
    ::testing::Values(Fault{"FolderRemoved", "Pfad nicht gefunden.",
                            [](const Paths& p) { ASSERT_TRUE(QDir(p.folder).removeRecursively()); },
                            [](const Paths& p) { ASSERT_TRUE(QDir().mkpath(p.folder)); }},
                      Fault{"FilesReplacedByFolders", "Ist ein Ordner.",
                            [](const Paths& p) {
                                for (const QString& f : {p.sensor, p.empfang}) {
                                    ASSERT_TRUE(QFile::remove(f));
                                    ASSERT_TRUE(QDir().mkdir(f));
                                }
                            },
                            [](const Paths& p) {
                                for (const QString& f : {p.sensor, p.empfang})
                                    ASSERT_TRUE(QDir().rmdir(f));
                            }}),
    [](const ::testing::TestParamInfo<Fault>& param_info) {
        return std::string(param_info.param.name);
    });

// A full disk with the sensor test at 0 s: one box per file, not one per
// answer, so "Dauertest beenden" can be reached; the tests keep running.
TEST_F(FileFaultTest, AFullDiskShowsOneBoxPerFileAndTheTestsGoOn) {
    start_tests(sensor_csv, empfang_csv);
    const std::uint64_t before = answers();
    const std::size_t errors = dialogs.errors().size();
    {
        const FullDisk full;
        run(40);
    }
    const std::uint64_t lost = answers() - before;
    EXPECT_GE(lost, 40u);
    EXPECT_EQ(dialogs.errors().size() - errors, 2u);
    EXPECT_EQ(dialogs.errors().back(), "Disk voll.");
    EXPECT_EQ(lost_rows(), lost);
    EXPECT_TRUE(peer(form).sensor_test()->running());
    EXPECT_TRUE(peer(form).empfang_test()->running());
    // The X-codes are still shown and logged in the pane.
    EXPECT_TRUE(peer(form).MemoEmpfang()->lines().join(u'\n').contains(
        QStringLiteral("Protkoll empfangen: ")));
}

}  // namespace
