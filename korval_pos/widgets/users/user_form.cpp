/*
 * Builds the form that adds a user or edits one, with name, user name and password on top and the
 * grantable roles below, grouped in collapsible blocks. The ticked roles live in one list,
 * m_selected. Chips and the select-all button change that list and then call refreshRoles, which
 * redraws chips, counts and blocks from it, so the widgets never hold the truth themselves. Saving
 * runs in a fixed order: field checks, a lookup of the user name, the write inside guardData, then
 * one of several endings depending on whether the write failed, was refused or stored a user.
 */
#include "korval_pos/widgets/users/user_form.h"

#include "korval_pos/l10n/refusal_text.h"

#include "korval_pos/l10n/users_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/flow_layout.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/users/user_roles.h"
#include "korval_shared/utils/log.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace korval {

namespace {
// A row that answers a click (or Space / Enter when focused) like a button, while
// holding a layout of its own.
class TapRow : public QWidget {
public:
    // The action is held by value and called directly; the row has no signal, so the class needs
    // no Q_OBJECT.
    explicit TapRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Focus comes by Tab only, so a mouse click does not take it away from the field being
        // typed in.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // Taken here: passed on, the press would reach the barrier behind the dialog and
    // count as a click beside it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row and released outside it does nothing, as with an
        // ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return and the keypad's Enter are separate keys in Qt, so both are tested. Other keys go
        // to the base class, which leaves them unaccepted so that they travel on to the parent
        // widgets.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            m_onTap();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};
}  // namespace

// One category of roles: a header with the ticked count that opens or closes the
// block, and the category's chips under it.
class RoleCategoryBlock : public QFrame {
public:
    RoleCategoryBlock(const QString& category, QWidget* parent) : QFrame(parent), m_category(category)
    {
        // The frame's style rule in refresh is keyed by this name, so the border is drawn on the
        // block and not on the labels and chips inside it.
        setObjectName(QStringLiteral("roleBlock"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Capturing this is sound because the header is a child of the block and cannot outlive
        // it.
        m_header = new TapRow([this] { setExpanded(!m_expanded); }, this);
        m_header->setObjectName(QStringLiteral("roleBlockHeader-") + category);
        auto* headerRow = new QHBoxLayout(m_header);
        headerRow->setContentsMargins(10, 8, 10, 8);
        headerRow->setSpacing(10);
        m_badge = new QLabel(m_header);
        m_badge->setFixedSize(28, 28);
        m_badge->setAlignment(Qt::AlignCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        m_title = new QLabel(m_header);
        m_title->setStyleSheet(QStringLiteral("font-weight: 600; background: transparent;"));
        m_subtitle = new QLabel(m_header);
        m_subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575; background: transparent;"));
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        m_chevron = new QLabel(m_header);
        m_chevron->setStyleSheet(QStringLiteral("color: #757575; font-size: 26px; background: transparent;"));
        m_chevron->setFixedSize(20, 28);  // the large glyph must not make the header taller
        m_chevron->setAlignment(Qt::AlignCenter);
        headerRow->addWidget(m_badge);
        headerRow->addLayout(texts, 1);
        headerRow->addWidget(m_chevron);
        column->addWidget(m_header);
        m_body = new QWidget(this);
        // The layout has no parent here; setLayout on the next line hands it to m_body, which owns
        // it from then on.
        m_chips = new FlowLayout(6);
        m_body->setLayout(m_chips);
        m_chips->setContentsMargins(12, 4, 12, 12);
        column->addWidget(m_body);
    }

    QWidget* header() const { return m_header; }
    bool expanded() const { return m_expanded; }
    // Moves the chip from whatever parent it was made with into the body, so that hiding the body
    // hides the chip too.
    void addChip(QPushButton* chip)
    {
        chip->setParent(m_body);
        m_chips->addWidget(chip);
    }
    // Shows or hides the chips only; the ticks are kept elsewhere and survive closing the block.
    // The body starts visible although m_expanded starts false, so a block meant to be closed
    // still needs a call with false.
    void setExpanded(bool expanded)
    {
        m_expanded = expanded;
        m_body->setVisible(expanded);
        refreshChevron();
    }
    // Redraws the header from counts the form has worked out. With 2 of 5 roles ticked the badge
    // reads 2 on teal and the border is rgba(91,166,166,128), since 0.5 × 255 rounds to 128; with
    // none ticked both turn grey.
    void refresh(int ticked, int total)
    {
        const QString primary = theme::css(theme::kPrimary);
        m_badge->setText(QString::number(ticked));
        m_badge->setStyleSheet(ticked > 0 ? QStringLiteral("border-radius: 14px; font-weight: bold; color: white; background: %1;").arg(primary)
                                          : QStringLiteral("border-radius: 14px; font-weight: bold; color: #757575; background: #E0E0E0;"));
        m_title->setText(roles::getCategoryName(m_category));
        m_subtitle->setText(UsersTexts::of().categoryRolesSelectedFormat().arg(ticked).arg(total));
        const QString frame = QStringLiteral("#roleBlock { background: white; border: 1px solid %1; border-radius: 8px; }")
                                  .arg(ticked > 0 ? theme::css(theme::kPrimary, 0.5) : QStringLiteral("#E0E0E0"));
        // A new sheet restyles every chip in the block: only when it changes.
        if (styleSheet() != frame) setStyleSheet(frame);
        // The closed mark depends on the layout direction, which may have changed along with the
        // language, so it is set again here and not only on opening and closing.
        refreshChevron();
    }

private:
    // An open block points down; a closed one points the way the text runs, left in a
    // right-to-left layout.
    void refreshChevron()
    {
        m_chevron->setText(m_expanded ? QStringLiteral("▾")
                           : layoutDirection() == Qt::RightToLeft ? QStringLiteral("◂")
                                                                   : QStringLiteral("▸"));
    }

    QString m_category;
    bool m_expanded = false;
    QWidget* m_header;
    QLabel* m_badge;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_chevron;
    QWidget* m_body;
    FlowLayout* m_chips;
};

// The base class is initialised before the members, so the icon is chosen while user still holds
// its value; after that it has been moved from, and the body must ask m_user instead.
UserForm::UserForm(AppProvider& app, UserHelper& users, std::optional<User> user, QWidget* parent)
    : FormFrame(QStringLiteral("userForm"), {.icon = user ? QStringLiteral("✎") : QStringLiteral("🯅+"), .scrolls = true},
                parent),
      m_app(app), m_users(users), m_user(std::move(user))
{
    setMinimumWidth(500);
    setMaximumWidth(600);
    setMaximumHeight(750);
    QWidget* body = contentWidget();
    auto* fields = new QGridLayout();
    m_nameLabel = new QLabel(body);
    m_name = new QLineEdit(body);
    m_nameError = makeFieldError(body);
    m_usernameLabel = new QLabel(body);
    m_username = new QLineEdit(body);
    m_usernameError = makeFieldError(body);
    // Each field takes three grid rows: label, input, error. Name and user name share rows 0 to 2
    // side by side, and the password spans both columns in rows 3 to 5.
    fields->addWidget(m_nameLabel, 0, 0);
    fields->addWidget(m_name, 1, 0);
    fields->addWidget(m_nameError, 2, 0);
    fields->addWidget(m_usernameLabel, 0, 1);
    fields->addWidget(m_username, 1, 1);
    fields->addWidget(m_usernameError, 2, 1);
    m_passwordLabel = new QLabel(body);
    auto* passwordRow = new QHBoxLayout();
    m_password = new QLineEdit(body);
    m_password->setEchoMode(QLineEdit::Password);
    m_eye = new QToolButton(body);
    m_eye->setText(QStringLiteral("👁"));
    // Without focus of its own the eye leaves the cursor in the password field when clicked and is
    // skipped by Tab.
    m_eye->setFocusPolicy(Qt::NoFocus);
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_eye);
    m_passwordError = makeFieldError(body);
    fields->addWidget(m_passwordLabel, 3, 0, 1, 2);
    fields->addLayout(passwordRow, 4, 0, 1, 2);
    fields->addWidget(m_passwordError, 5, 0, 1, 2);
    content()->addLayout(fields);
    for (QLineEdit* field : {m_name, m_username, m_password}) followTextDirection(field);

    // Title, count, button and blocks all sit in this one widget, so the whole section can be
    // hidden with a single call.
    m_roles = new QWidget(body);
    auto* roles = new QVBoxLayout(m_roles);
    roles->setContentsMargins(0, 12, 0, 0);
    roles->setSpacing(8);
    auto* rolesHeader = new QHBoxLayout();
    m_rolesTitle = new QLabel(m_roles);
    m_rolesTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_count = new QLabel(m_roles);
    m_count->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px; font-size: 12px;"
                                          " font-weight: 600;")
                               .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.12)));
    m_selectAll = new QPushButton(m_roles);
    rolesHeader->addWidget(m_rolesTitle);
    rolesHeader->addWidget(m_count);
    rolesHeader->addStretch(1);
    rolesHeader->addWidget(m_selectAll);
    roles->addLayout(rolesHeader);
    const std::optional<User>& manager = m_app.user();
    for (const auto& [category, keys] : roles::roleCategories()) {
        auto* block = new RoleCategoryBlock(category, m_roles);
        m_blocks.emplace_back(category, block);
        roles->addWidget(block);
        for (const QString& key : keys) {
            auto* chip = new QPushButton(block);
            chip->setCheckable(true);
            chip->setObjectName(QStringLiteral("role-") + key);
            // Only roles the signed-in manager may grant can be ticked or cleared.
            chip->setEnabled(manager && roles::canGrant(*manager, key));
            // Connected to clicked, not toggled: refreshRoles calls setChecked, which emits
            // toggled but not clicked, so redrawing the chips cannot call back into toggleRole.
            connect(chip, &QPushButton::clicked, this, [this, key] { toggleRole(key); });
            // Ticked chips are filled; the others stay light whatever the button style.
            chip->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                               " border-radius: 14px; min-width: 0; min-height: 28px; padding: 0 10px; }"
                                               "QPushButton:checked { background: %1; color: white; }"
                                               "QPushButton:disabled { color: #9E9E9E; border-color: #E0E0E0; }"
                                               "QPushButton:checked:disabled { background: #BDBDBD; color: white; }")
                                    .arg(theme::css(theme::kPrimary)));
            m_chips.emplace_back(key, chip);
            block->addChip(chip);
        }
    }
    content()->addWidget(m_roles);
    content()->addStretch(1);

    // Must come before the blocks are opened below, which depends on m_selected. The password is
    // not filled in; for a new user everything stays empty.
    if (m_user) {
        m_name->setText(m_user->name);
        m_username->setText(m_user->username);
        m_selected = m_user->roles;
    }
    // Blocks holding a ticked role open; the others start closed.
    for (const auto& [category, block] : m_blocks) {
        bool ticked = false;
        for (const auto& [c, keys] : roles::roleCategories())
            if (c == category)
                for (const QString& k : keys) ticked = ticked || m_selected.contains(k);
        // Called for closed blocks as well, because this is what hides their bodies.
        block->setExpanded(ticked);
    }
    // Nobody changes their own roles.
    const bool self = m_user && manager && m_user->id && manager->id && *m_user->id == *manager->id;
    // Hiding is enough to leave the roles alone: m_selected was loaded from the user and is
    // written back unchanged on save. Both ids must be present for a match, since two empty
    // optionals would compare equal.
    m_roles->setVisible(!self);

    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_password->setEchoMode(m_password->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { toggleAll(); });
    // Comes last because it writes into the widgets made above; through refreshRoles it also ticks
    // the chips for the first time.
    retranslate();
}

// Asks for the explicit hidden flag, because isVisible would be false for as long as the form
// itself is not on screen.
bool UserForm::rolesShown() const { return !m_roles->isHidden(); }

// Gives null for a category that has no block, so callers must check.
QWidget* UserForm::categoryHeader(const QString& category) const
{
    for (const auto& [c, block] : m_blocks)
        if (c == category) return block->header();
    return nullptr;
}

bool UserForm::categoryExpanded(const QString& category) const
{
    for (const auto& [c, block] : m_blocks)
        if (c == category) return block->expanded();
    return false;
}

QPushButton* UserForm::roleChip(const QString& key) const
{
    for (const auto& [k, chip] : m_chips)
        if (k == key) return chip;
    return nullptr;
}

QString UserForm::nameError() const { return fieldErrorText(m_nameError); }
QString UserForm::usernameError() const { return fieldErrorText(m_usernameError); }
QString UserForm::passwordError() const { return fieldErrorText(m_passwordError); }

// Flips one role in m_selected. The right to grant is checked again here against whoever is signed
// in now, as the chips were enabled only once, when the form was built.
void UserForm::toggleRole(const QString& key)
{
    const std::optional<User>& manager = m_app.user();
    if (!manager || !roles::canGrant(*manager, key)) return;
    if (m_selected.contains(key))
        m_selected.removeAll(key);
    else
        m_selected.append(key);
    refreshRoles();
}

// Ticks or clears every role the manager may grant and leaves the rest untouched. With roles A, B
// and C, where C may not be granted but is ticked, the first press gives A, B, C and the next
// gives C alone.
void UserForm::toggleAll()
{
    const std::optional<User>& manager = m_app.user();
    if (!manager) return;
    // refreshRoles labels the button by this same comparison of sizes; change both together, or
    // the text and the action will disagree.
    const bool all = m_selected.size() == roles::allRoles().size();
    // Roles the manager may not grant stay as they are.
    QStringList kept;
    for (const QString& key : m_selected)
        if (!roles::canGrant(*manager, key)) kept << key;
    if (!all) {
        QStringList next;
        // Rebuilding from allRoles puts the list in that order, whatever order the chips were
        // ticked in.
        for (const QString& key : roles::allRoles())
            if (roles::canGrant(*manager, key) || kept.contains(key)) next << key;
        // Picks up kept roles that allRoles does not list, which the loop above cannot reach.
        for (const QString& key : kept)
            if (!next.contains(key)) next << key;
        m_selected = next;
    } else {
        m_selected = kept;
    }
    refreshRoles();
}

// Brings every role widget in line with m_selected; call it after each change to that list.
void UserForm::refreshRoles()
{
    const CommonTexts& s = CommonTexts::of();
    m_count->setText(UsersTexts::of().rolesSelectedFormat().arg(m_selected.size()));
    m_selectAll->setText(m_selected.size() == roles::allRoles().size() ? s.deselectAll() : s.selectAll());
    for (const auto& [category, block] : m_blocks) {
        int ticked = 0;
        int total = 0;
        // m_blocks stores only the category's name, so its keys are looked up again to count the
        // ticked ones and the total.
        for (const auto& [c, keys] : roles::roleCategories())
            if (c == category) {
                total = static_cast<int>(keys.size());
                for (const QString& k : keys) ticked += m_selected.contains(k) ? 1 : 0;
            }
        block->refresh(ticked, total);
    }
    for (const auto& [key, chip] : m_chips) {
        const bool on = m_selected.contains(key);
        chip->setChecked(on);
        chip->setText((on ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + roles::translate(key));
    }
}

void UserForm::retranslate()
{
    const UsersTexts& s = UsersTexts::of();
    setFrameTexts(editing() ? s.updateUser() : s.addUser(), editing() ? s.update() : s.save());
    m_nameLabel->setText(s.nameLabel() + QStringLiteral(" *"));
    m_usernameLabel->setText(s.usernameLabel() + QStringLiteral(" *"));
    // The star marks a required field: a new user needs a password, while an edited one may leave
    // it empty.
    m_passwordLabel->setText(s.password() + (editing() ? QString() : QStringLiteral(" *")));
    m_password->setPlaceholderText(editing() ? s.passwordUnchangedHint() : QString());
    m_rolesTitle->setText(s.privileges());
    refreshRoles();
}

// Checks all three fields without stopping at the first error, so each problem shows at once. An
// empty text means no error, and the result is read back from which error labels are hidden.
bool UserForm::validate()
{
    const UsersTexts& s = UsersTexts::of();
    showFieldError(m_nameError, m_name->text().trimmed().isEmpty() ? s.fieldRequired() : QString());
    const QString username = m_username->text().trimmed();
    showFieldError(m_usernameError, username.isEmpty() ? s.fieldRequired()
                               : username.size() < 3 ? s.usernameTooShort()
                                                     : QString());
    // Taken as typed, spaces included, whereas the names are trimmed: " ab " counts as a
    // two-character user name and is too short. When editing, an empty password passes, but one of
    // 1 to 3 characters does not.
    const QString password = m_password->text();
    showFieldError(m_passwordError, password.isEmpty() ? (editing() ? QString() : s.fieldRequired())
                               : password.size() < 4 ? s.passwordTooShort()
                                                     : QString());
    return m_nameError->isHidden() && m_usernameError->isHidden() && m_passwordError->isHidden();
}

void UserForm::save()
{
    // A second press while a save is running is dropped, so one form cannot write twice.
    if (isSaving() || !validate()) return;
    const UsersTexts& s = UsersTexts::of();
    UserHelper& users = m_users;
    const QString username = m_username->text().trimmed();
    // A taken user name is said where it is typed, not refused in silence.
    std::optional<User> holder;
    // A failed lookup ends here, before beginSaving, so there is no saving state to undo.
    if (!guardData([&] { holder = users.findUserByUsername(username); })) return;
    // Finding the edited user under this name is no conflict; otherwise nobody could save without
    // changing their user name.
    if (holder && (!m_user || holder->id != m_user->id)) {
        showFieldError(m_usernameError, s.usernameExists());
        return;
    }
    // From here the code must reach endSaving, so failures inside the guarded block are carried
    // out in saved, refused and stored.
    beginSaving();
    std::optional<User> stored;
    std::optional<Refusal> refused;
    const bool saved = guardData([&] {
        User user{.id = m_user ? m_user->id : std::nullopt,
                  .name = m_name->text().trimmed(),
                  .username = username,
                  .roles = m_selected,
                  .password = m_password->text()};
        const std::optional<User>& manager = m_app.user();
        // Throwing makes guardData report failure, which leads to the save-failed branch below.
        if (!manager) throw std::runtime_error("nobody is signed in");
        if (m_user) {
            // An empty field keeps the password on record; it is read only here, for the write.
            if (user.password.isEmpty()) {
                const std::optional<User> current = m_user->id ? users.findUser(*m_user->id) : std::nullopt;
                if (!current) throw std::runtime_error("the user no longer exists");
                user.password = current->password;
            }
            Outcome<User> updated = users.updateUser(*manager, user);
            if (!updated) {
                refused = updated.refusal();
                // Leaves only the lambda. A refusal is not an exception, so saved is still true
                // and refused has to be looked at separately afterwards.
                return;
            }
            stored = *updated;
            const std::optional<User>& signedIn = m_app.user();
            // When people edit their own record, the application's copy of the signed-in user is
            // replaced too, so it does not keep the old name.
            if (signedIn && signedIn->id == stored->id) m_app.setUser(stored);
        } else {
            Outcome<User> created = users.createUser(*manager, user);
            if (created) stored = *created;
            else refused = created.refusal();
        }
    });
    // Ends the saving state before the outcome is examined, so each failure branch below leaves a
    // form that can be corrected and saved again.
    endSaving();
    if (!saved) {
        // The guard has shown why in a card; the form says the save did not happen.
        showSaveFailed();
        return;
    }
    if (refused && refused->code == RefusalCode::UsernameTaken) {
        // Taken between the check and the write.
        showFieldError(m_usernameError, s.usernameExists());
        return;
    }
    // Covers the other refusals, whose reason is shown in words. The user name case was handled
    // above because it belongs beside its field.
    if (!stored) {
        showSaveFailed(refused ? refusalText(*refused) : QString());
        return;
    }
    // The caller receives the stored user's id, which for a new user exists only after the write.
    closeSaved(QVariant::fromValue(*stored->id));
}

}  // namespace korval
