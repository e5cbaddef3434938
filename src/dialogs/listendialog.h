// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidgetItem;

/** Asks for one address the scheduler listens on: host and port, or a socket path. */
class ListenDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ListenDialog(QWidget *parent = nullptr);

    void setAddress(const QString &address);
    QString address() const;
    void setPort(int port);
    /** 0 for a local socket path, which has no port. */
    int port() const;
    void setSsl(bool ssl);
    bool isSsl() const;

    /**
     * Splits a Listen value into address and port in every form the scheduler takes:
     * host:port, *:port, [v6]:port, [v6] alone, [fe80::1%eth0]:631, a bare port (empty
     * address, every interface), a socket path. Port 0 means the value names none.
     */
    static void splitEntry(const QString &entry, QString *address, int *port);
    /** Shows the entry as accepted in a row of the listen list: "address:port" and "yes"/"no". */
    void writeRow(QTreeWidgetItem *item) const;

public Q_SLOTS:
    /** Takes only an address the scheduler can read. */
    void accept() override;

private:
    void checkAddress();
    /** Moves the port of an address typed as "host:port" into the port field. */
    void movePort();

    QLineEdit *m_address;
    QLabel *m_problem = nullptr;
    QPushButton *m_ok = nullptr;
    QSpinBox *m_port;
    QCheckBox *m_ssl;
};
