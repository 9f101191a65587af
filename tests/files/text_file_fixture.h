#pragma once
// Shared by the text file tests of every system and those of Unix alone.

#include "files/file_errors.h"
#include "files/text_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

inline QString error_text_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

class TextFileDir : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};
