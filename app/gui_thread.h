#pragma once
// Every call from a worker into the window goes through here: it runs on the GUI thread and
// the worker waits for its result. On the GUI thread itself the call is made directly.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <type_traits>
#include <utility>

template <typename F>
auto callOnGuiThread(F&& call) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) return call();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            app, [&call] { call(); }, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            app, [&call, &result] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
