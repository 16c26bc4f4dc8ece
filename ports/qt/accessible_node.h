#pragma once

#include <QAccessibleInterface>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <memory>

#include "stage/node.h"

namespace qtport {

class Accessibility;

// One node of the display tree as an accessibility object. Asks the tree anew at each call, so it
// always tells what the screen shows now.
class AccessibleNode final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    AccessibleNode(Accessibility& owner, std::weak_ptr<stage::Node> node);

    [[nodiscard]] stage::Node* node() const;

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& action) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& action) const override;

  private:
    Accessibility& owner_;
    std::weak_ptr<stage::Node> node_;
};

// The phone window: its accessible children are the exposed nodes of the canvas, then the native
// views above it.
class AccessibleWindow final : public QAccessibleWidget {
  public:
    AccessibleWindow(QWidget* w, Accessibility& owner);
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;

  private:
    [[nodiscard]] std::vector<stage::Node*> nodes() const;
    [[nodiscard]] std::vector<QAccessibleInterface*> views() const;
    Accessibility& owner_;
};

// The application as assistive tools see it: only its windows that show. The web engine draws
// through windows of its own that never show, and would stand as empty frames beside the phone's.
class AccessibleApplication final : public QAccessibleApplication {
  public:
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;

  private:
    [[nodiscard]] std::vector<QAccessibleInterface*> shown() const;
};

// Maps a rectangle of the stage's pixels to the screen's.
[[nodiscard]] QRect toScreen(const QWidget& window, const stage::Rect& r);

}  // namespace qtport
