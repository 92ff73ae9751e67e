// Each co_await below shares its expression with a conditional: every one is reported.
QCoro::Task<int> flagged()
{
    const int a = co_await ask(wide ? QStringLiteral("wide") : QStringLiteral("narrow"),
                               size);
    co_await show(count > 1 ? 2 : 1);
    co_await run([&] { return ready ? 1 : 2; });
    const int b = later ? co_await fetch() : 3;
    co_return a + b > 0 ? 1 : co_await fetch();
}
