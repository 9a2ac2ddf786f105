#pragma once
// What the chooser and the three correction dialogs of a saved sale share: who may
// correct, which sales can be corrected, and how amounts, quantities and refusals read.
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/sell.h"

#include <QString>

#include <optional>

#include <functional>

class QLabel;
class QWidget;

namespace korval {

class AppProvider;
class DialogCard;
class ModalHost;
class NumberField;

namespace correction {

// The role that starts a return or a note; without it the actions stay disabled.
inline constexpr const char* kRole = "sellEdit";
bool mayCorrect(const AppProvider& app);
// A refusal naming the missing role, for a click that slipped past a disabled button.
Refusal missingRoleRefusal();

// Why no correction can be sent now: the role missing, nobody signed in, or what the
// sale has left unknown (`loaded` false); none when one can.
std::optional<QString> whyNotNow(const AppProvider& app, bool loaded);

// A stored sale: neither an open table order nor itself a return or a note.
bool isCorrectable(const Sell& sale);

// "Failed to process return: <reason>, <reason>", the reasons in the active language;
// the reasons alone when `failure` is empty (a rule said no: nothing failed).
QString refusedText(const QString& failure, const Refusals& refusals);
// Shortest form that reads back to the number, whole numbers with ".0": 3.0, 2.5.
QString quantityText(double value);
// "1,234.50 SDG" in the active language.
QString money(double value);
// Amounts compared with a sale's total are sums of doubles; a hair above is not above.
inline constexpr double kCent = 0.005;

// Opens a dialog that closes with true once it stored something; `done` hears whether
// it did (false when it was closed without).
void openAsking(ModalHost& modals, DialogCard* dialog, std::function<void(bool changed)> done);

// A line's quantity to give back, in the application's number field, centred: up to
// `maximum` (what is left of the line) with three decimals; more is refused with its word.
NumberField* quantityField(QWidget* parent, double maximum);
// Follows what is left of the line after a reload.
void limitQuantity(NumberField* field, double maximum);
// The small red line under a field that says what the field refuses.
QLabel* faultLine(QWidget* parent, NumberField* field);
QLabel* styledLabel(QWidget* parent, const QString& style, const QString& text = {});
// A rounded box of one colour (object name "correctionBox") for a group of lines.
QWidget* tintedBox(QWidget* parent, const QString& background);

}  // namespace correction
}  // namespace korval
