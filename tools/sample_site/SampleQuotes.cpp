/*
 * Holds the sample quote bodies as UTF-16 literals in a constant array and hands out a view of it.
 * The bodies mix both spellings of the line-break tag with named entities and plain Cyrillic, so a
 * decoder has each of these to deal with. Their order carries meaning: the first entry heads the
 * front page when the site comes up and the second follows one period later, which the page tests
 * check word for word.
 */
#include "SampleQuotes.h"

namespace tovinex::sample_site {

namespace {

// Each body keeps to one source line: a line feed in the source would reach
// the decoded quote next to the line-break tag's CR.
constexpr std::u16string_view kQuotes[] = {
    u"&lt;Барсик&gt; Купил умную колонку.<br>&lt;Барсик&gt; Спросил у неё: &quot;Который час?&quot;<br>"
    u"&lt;Барсик&gt; Она ответила: &laquo;Пора спать».<br />&lt;Мурка&gt; И что, легли?<br>"
    u"&lt;Барсик&gt; Нет, спорим с ней уже третий час.",
    u"&lt;Dimon&gt; Мама спросила, чем я занимаюсь на работе.<br />&lt;Dimon&gt; Сказал, что пишу код.<br />"
    u"&lt;Dimon&gt; Теперь она всем рассказывает, что сын у неё шифровальщик.",
    u"&lt;Lena&gt; Открыла кафе &laquo;Чай &amp; Кофе».<br>&lt;Oleg&gt; И как?<br>"
    u"&lt;Lena&gt; Все заказывают компот.",
    u"&lt;Турист&gt; В Европе чашка кофе стоит 5 &euro;.<br>&lt;Друг&gt; А у нас?<br>"
    u"&lt;Турист&gt; А у нас она стоит на плите и остывает, пока я это пишу.",
    u"&lt;Админ&gt; Сервер упал.<br>&lt;Директор&gt; Так поднимите!<br>"
    u"&lt;Админ&gt; Он весит сорок килограммов.<br>&lt;Директор&gt; Вот и зарядка заодно.",
    u"&lt;Sveta&gt; На улице -30&deg;, а сосед в шортах выносит мусор.<br>&lt;Kostya&gt; Закаляется?<br />"
    u"&lt;Sveta&gt; Нет, он уже час под дверью стоит, ключи-то дома.",
    u"&lt;Прораб&gt; Сколько будет стоить ремонт?<br />&lt;Мастер&gt; Сто тысяч &plusmn; ваши нервы.",
    u"&lt;Vovan&gt; Кот прошёлся по клавиатуре и отправил начальнику &quot;ййййй&quot;.<br>"
    u"&lt;Vovan&gt; Начальник ответил: &quot;Согласен, обсудим завтра&quot;.",
    u"&lt;Юрист&gt; Согласно &sect; 5 договора, кофе в офисе общий.<br>"
    u"&lt;Бухгалтер&gt; А согласно надписи на моей кружке — мой.",
    u"&lt;Таня&gt; Навигатор сказал: &quot;Через двести метров поверните направо&quot;.<br>"
    u"&lt;Таня&gt; Справа была река.<br>&lt;Таня&gt; Он помолчал и добавил: &quot;Маршрут перестроен&quot;.",
    u"&lt;Petya&gt; План на выходные:<br>&middot; выспаться<br>&middot; ничего не делать<br>"
    u"&middot; не успеть ни то, ни другое",
    u"&lt;Маша&gt; Сын спросил, почему у папы на футболке написано &quot;Лучший папа&reg;&quot;.<br />"
    u"&lt;Маша&gt; Объяснила, что это зарегистрированная марка и конкурентов у неё нет.",
    u"Бабушка о смартфоне: &quot;Хорошая вещь, только звонить по нему неудобно — всё время "
    u"что-то пишут&quot;.<br>&copy; бабушка Нина, 82 года",
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run and nobody has to free
// it. Its size feeds the modulo and the random draw in QuotePages, so the array must keep at least
// two entries.
std::span<const std::u16string_view> SampleQuoteMarkup() { return kQuotes; }

}  // namespace tovinex::sample_site
