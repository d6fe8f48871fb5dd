#pragma once
// Types a script of keys into a widget: plain characters are typed as they are, names in
// braces are keys: {BS} Backspace, {DEL} Delete, {LEFT}, {HOME}, {END}, {SELALL} Ctrl+A,
// {CUT} Ctrl+X, {PASTE} Ctrl+V, {UNDO} Ctrl+Z, {WORDBS} Ctrl+Backspace.
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace utiltest {

inline void TypeScript(QWidget* widget, const QString& script) {
    static const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {"BS", {Qt::Key_Backspace, Qt::NoModifier}},  {"DEL", {Qt::Key_Delete, Qt::NoModifier}},
        {"LEFT", {Qt::Key_Left, Qt::NoModifier}},     {"HOME", {Qt::Key_Home, Qt::NoModifier}},
        {"END", {Qt::Key_End, Qt::NoModifier}},       {"SELALL", {Qt::Key_A, Qt::ControlModifier}},
        {"CUT", {Qt::Key_X, Qt::ControlModifier}},    {"PASTE", {Qt::Key_V, Qt::ControlModifier}},
        {"UNDO", {Qt::Key_Z, Qt::ControlModifier}},
        {"WORDBS", {Qt::Key_Backspace, Qt::ControlModifier}},
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script.at(i) != u'{') {
            QTest::keyClick(widget, script.at(i).toLatin1());
            continue;
        }
        const qsizetype close = script.indexOf(u'}', i);
        const QString name = script.mid(i + 1, close - i - 1);
        const auto key = keys.find(name);
        ASSERT_NE(key, keys.end()) << name.toStdString();
        QTest::keyClick(widget, key->second.first, key->second.second);
        i = close;
    }
}

}  // namespace utiltest
