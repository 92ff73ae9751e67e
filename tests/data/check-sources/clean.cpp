// Conditionals apart from every co_await, and "?" only in comments and literals: nothing
// is reported.
QCoro::Task<int> clean()
{
    const QString text = wide ? QStringLiteral("wide") : QStringLiteral("narrow");
    const int a = co_await ask(text, "really?", '?'); // a question?
    /* what ? about : this */ co_await show(1'000);
    co_await ask(R"(x ? y : z)", text);
    co_return a;
}
