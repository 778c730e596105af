<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>EncodingNames</name>
    <message>
        <source>UTF-8 with BOM</source>
        <translation>UTF-8 с BOM</translation>
    </message>
</context>
<context>
    <name>FileAssociations</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: not a regular file</source>
        <translation>Не удаётся прочитать %1: это не обычный файл</translation>
    </message>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Не удаётся создать папку %1.</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>Cannot remove %1.</source>
        <translation>Не удаётся удалить %1.</translation>
    </message>
</context>
<context>
    <name>FileSets</name>
    <message>
        <source>C++</source>
        <translation>C++</translation>
    </message>
    <message>
        <source>C#</source>
        <translation>C#</translation>
    </message>
    <message>
        <source>Python</source>
        <translation>Python</translation>
    </message>
    <message>
        <source>JavaScript and TypeScript</source>
        <translation>JavaScript и TypeScript</translation>
    </message>
    <message>
        <source>Java and Kotlin</source>
        <translation>Java и Kotlin</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>Rust</source>
        <translation>Rust</translation>
    </message>
    <message>
        <source>Shaders</source>
        <translation>Шейдеры</translation>
    </message>
    <message>
        <source>Unreal Engine</source>
        <translation>Unreal Engine</translation>
    </message>
    <message>
        <source>Source code</source>
        <translation>Исходный код</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Документы</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Конфигурация</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Сборка</translation>
    </message>
</context>
<context>
    <name>PluginCatalog</name>
    <message>
        <source>EPUB</source>
        <translation>EPUB</translation>
    </message>
    <message>
        <source>EPUB reader/writer</source>
        <translation>Чтение и запись EPUB</translation>
    </message>
    <message>
        <source>FB2</source>
        <translation>FB2</translation>
    </message>
    <message>
        <source>FictionBook 2 reader/writer</source>
        <translation>Чтение и запись FictionBook 2</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Изображения</translation>
    </message>
    <message>
        <source>Decodes raster and SVG images for the image viewer tab</source>
        <translation>Декодирует растровые изображения и SVG для вкладки просмотра изображений</translation>
    </message>
    <message>
        <source>PDF Text</source>
        <translation>Текст PDF</translation>
    </message>
    <message>
        <source>PDF text-extract reader / PDF export writer</source>
        <translation>Извлечение текста из PDF / экспорт в PDF</translation>
    </message>
    <message>
        <source>RTF</source>
        <translation>RTF</translation>
    </message>
    <message>
        <source>Rich Text Format reader/writer</source>
        <translation>Чтение и запись Rich Text Format</translation>
    </message>
    <message>
        <source>Plain Text</source>
        <translation>Обычный текст</translation>
    </message>
    <message>
        <source>Reader/writer for plain text files (.txt, .log).</source>
        <translation>Чтение и запись обычных текстовых файлов (.txt, .log).</translation>
    </message>
    <message>
        <source>Markdown</source>
        <translation>Markdown</translation>
    </message>
    <message>
        <source>Markdown reader/writer.</source>
        <translation>Чтение и запись Markdown.</translation>
    </message>
    <message>
        <source>CSV / TSV</source>
        <translation>CSV / TSV</translation>
    </message>
    <message>
        <source>CSV and TSV reader/writer with row/column highlighting.</source>
        <translation>Чтение и запись CSV и TSV с подсветкой строк и столбцов.</translation>
    </message>
    <message>
        <source>Tree-sitter</source>
        <translation>Tree-sitter</translation>
    </message>
    <message>
        <source>Tree-sitter syntax highlighter for C, C++, Python, Go, JavaScript, HTML and Markdown, including code inside Markdown fenced blocks.</source>
        <translation>Подсветка синтаксиса Tree-sitter для C, C++, Python, Go, JavaScript, HTML и Markdown, включая код в огороженных блоках Markdown.</translation>
    </message>
    <message>
        <source>Paper · Gradients</source>
        <translation>Бумага · Градиенты</translation>
    </message>
    <message>
        <source>Warm paper colour theme, light and dark.</source>
        <translation>Тёплая бумажная цветовая тема, светлая и тёмная.</translation>
    </message>
    <message>
        <source>Git</source>
        <translation>Git</translation>
    </message>
    <message>
        <source>Version control (libgit2): gutter diff vs HEAD, status, branch.</source>
        <translation>Контроль версий (libgit2): отличия от HEAD на полях, состояние, ветка.</translation>
    </message>
    <message>
        <source>clangd LSP diagnostics</source>
        <translation>Диагностика clangd LSP</translation>
    </message>
    <message>
        <source>UE clangd config</source>
        <translation>Конфигурация clangd для UE</translation>
    </message>
    <message>
        <source>Generates .clangd for Unreal Engine projects from UBT output</source>
        <translation>Создаёт .clangd для проектов Unreal Engine по выводу UBT</translation>
    </message>
    <message>
        <source>WebView Renderer</source>
        <translation>Отрисовщик WebView</translation>
    </message>
    <message>
        <source>Markdown + Mermaid Preview</source>
        <translation>Предпросмотр Markdown + Mermaid</translation>
    </message>
    <message>
        <source>HTML Preview</source>
        <translation>Предпросмотр HTML</translation>
    </message>
</context>
<context>
    <name>PluginRowInfo</name>
    <message>
        <source>syntax: %1</source>
        <translation>синтаксис: %1</translation>
    </message>
    <message>
        <source>version control</source>
        <translation>контроль версий</translation>
    </message>
    <message>
        <source>renderer</source>
        <translation>отрисовщик</translation>
    </message>
    <message>
        <source>tool</source>
        <translation>инструмент</translation>
    </message>
    <message>
        <source>theme</source>
        <translation>тема</translation>
    </message>
    <message>
        <source>web preview</source>
        <translation>веб-предпросмотр</translation>
    </message>
</context>
<context>
    <name>ProjectSearch</name>
    <message>
        <source>%1:%2 could not be read</source>
        <translation>Не удалось прочитать %1:%2</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>Не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>Could not create the folder %1</source>
        <translation>Не удалось создать папку %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 KB</source>
        <translation>%1 КБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 × %2 mm</source>
        <translation>%1 × %2 мм</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No (scanned)</source>
        <translation>Нет (скан)</translation>
    </message>
    <message>
        <source>manifest is not valid JSON: %1</source>
        <translation>список обновлений не является корректным JSON: %1</translation>
    </message>
    <message>
        <source>manifest is not a JSON object</source>
        <translation>список обновлений не является объектом JSON</translation>
    </message>
    <message>
        <source>manifest has no version</source>
        <translation>в списке обновлений нет версии</translation>
    </message>
    <message>
        <source>manifest has no assets array</source>
        <translation>в списке обновлений нет массива файлов</translation>
    </message>
</context>
<context>
    <name>RuleFiles</name>
    <message>
        <source>The file is larger than 1 MB</source>
        <translation>Файл больше 1 МБ</translation>
    </message>
    <message>
        <source>The file does not hold a JSON object</source>
        <translation>В файле нет объекта JSON</translation>
    </message>
</context>
<context>
    <name>SupportedFileTypes</name>
    <message>
        <source>Text file</source>
        <translation>Текстовый файл</translation>
    </message>
    <message>
        <source>CSV — table</source>
        <translation>CSV — таблица</translation>
    </message>
    <message>
        <source>TSV — table</source>
        <translation>TSV — таблица</translation>
    </message>
    <message>
        <source>Log file</source>
        <translation>Файл журнала</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Проект</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Cross-platform extensible text editor</source>
        <translation>Кроссплатформенный расширяемый текстовый редактор</translation>
    </message>
    <message>
        <source>Files or directories to open.</source>
        <translation>Файлы или папки для открытия.</translation>
    </message>
</context>
<context>
    <name>zun_app::AboutBox</name>
    <message>
        <source>Document not found</source>
        <translation>Документ не найден</translation>
    </message>
    <message>
        <source>%1 is missing from this installation.

Please ask for a copy at legal@pellor.example.</source>
        <translation>В этой установке нет файла %1.

Запросите копию по адресу legal@pellor.example.</translation>
    </message>
    <message>
        <source>About Zun</source>
        <translation>О программе Zun</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zun&lt;/b&gt; v%1&lt;br&gt;Cross-platform extensible text editor.&lt;br&gt;Built with Qt %2.&lt;br&gt;&lt;br&gt;© Pellor. All rights reserved.&lt;br&gt;</source>
        <translation>&lt;b&gt;Zun&lt;/b&gt; v%1&lt;br&gt;Кроссплатформенный расширяемый текстовый редактор.&lt;br&gt;Собран с Qt %2.&lt;br&gt;&lt;br&gt;© Pellor. Все права защищены.&lt;br&gt;</translation>
    </message>
    <message>
        <source>Third-Party Notices…</source>
        <translation>Сторонние компоненты…</translation>
    </message>
    <message>
        <source>LGPL Compliance…</source>
        <translation>Соответствие LGPL…</translation>
    </message>
    <message>
        <source>Qt Sources</source>
        <translation>Исходники Qt</translation>
    </message>
    <message>
        <source>This program uses the Qt toolkit %1 under the terms of the GNU Lesser General Public License version 3 (LGPLv3). Qt is linked dynamically, and you may replace the Qt libraries shipped with this program with your own interface-compatible builds.&lt;br&gt;&lt;br&gt;Qt source code: %2&lt;br&gt;&lt;br&gt;The third-party notices and the LGPL compliance note are in the &lt;i&gt;Resources&lt;/i&gt; folder of this installation (%3).</source>
        <translation>Эта программа использует библиотеку Qt %1 на условиях GNU Lesser General Public License версии 3 (LGPLv3). Qt подключается динамически, и вы можете заменить поставляемые с программой библиотеки Qt своими сборками с совместимым интерфейсом.&lt;br&gt;&lt;br&gt;Исходный код Qt: %2&lt;br&gt;&lt;br&gt;Уведомления о сторонних компонентах и сведения о соблюдении LGPL находятся в папке &lt;i&gt;Resources&lt;/i&gt; этой установки (%3).</translation>
    </message>
</context>
<context>
    <name>zun_app::AppearanceMenu</name>
    <message>
        <source>&amp;Appearance</source>
        <translation>&amp;Оформление</translation>
    </message>
    <message>
        <source>Slate</source>
        <translation>Slate</translation>
    </message>
    <message>
        <source>Graphite</source>
        <translation>Graphite</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Светлая</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Тёмная</translation>
    </message>
</context>
<context>
    <name>zun_app::BigFileBanner</name>
    <message>
        <source>some features</source>
        <translation>некоторые функции</translation>
    </message>
    <message>
        <source>%1 is %2 — opened in %3 mode via mmap. %4 are paused for responsiveness.</source>
        <translation>%1 занимает %2 — открыт в режиме %3 через mmap. %4 приостановлены, чтобы редактор не тормозил.</translation>
    </message>
    <message>
        <source>Large files are memory-mapped and some expensive features are paused to keep editing responsive. They resume automatically for smaller files.</source>
        <translation>Большие файлы отображаются в память, а некоторые ресурсоёмкие функции приостанавливаются, чтобы редактирование оставалось отзывчивым. Для файлов поменьше они включаются снова автоматически.</translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation>Подробнее</translation>
    </message>
</context>
<context>
    <name>zun_app::ChangeRowDelegate</name>
    <message>
        <source>STAGED CHANGES</source>
        <translation>ИНДЕКСИРОВАННЫЕ ИЗМЕНЕНИЯ</translation>
    </message>
    <message>
        <source>CHANGES</source>
        <translation>ИЗМЕНЕНИЯ</translation>
    </message>
</context>
<context>
    <name>zun_app::CloseRoad</name>
    <message>
        <source>Save failed</source>
        <translation>Сохранение не удалось</translation>
    </message>
    <message>
        <source>Could not write to disk.</source>
        <translation>Не удалось записать на диск.</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
</context>
<context>
    <name>zun_app::CommandPalette</name>
    <message>
        <source>Type a command…</source>
        <translation>Введите команду…</translation>
    </message>
</context>
<context>
    <name>zun_app::CsvTableWidget</name>
    <message>
        <source>Open as text</source>
        <translation>Открыть как текст</translation>
    </message>
    <message>
        <source>Indexing rows… %1</source>
        <translation>Индексация строк… %1</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 ГБ</translation>
    </message>
    <message>
        <source>This file</source>
        <translation>Этот файл</translation>
    </message>
    <message>
        <source>multi-line regex</source>
        <translation>многострочные регулярные выражения</translation>
    </message>
    <message>
        <source>symbol indexing</source>
        <translation>индексация символов</translation>
    </message>
    <message>
        <source>Rows longer than 1 MiB show only their first 1 MiB</source>
        <translation>У строк длиннее 1 МиБ показан только первый 1 МиБ</translation>
    </message>
    <message>
        <source>Only the first %L1 columns are shown</source>
        <translation>Показаны только первые %L1 столбцов</translation>
    </message>
    <message>
        <source>Only the first %L1 rows are shown</source>
        <translation>Показаны только первые %L1 строк</translation>
    </message>
    <message>
        <source>Copied the first 16 MiB of the cell</source>
        <translation>Скопированы первые 16 МиБ ячейки</translation>
    </message>
    <message>
        <source>The file was cut short on disk; the table is read again</source>
        <translation>Файл на диске укорочен; таблица читается заново</translation>
    </message>
</context>
<context>
    <name>zun_app::DiffBody</name>
    <message>
        <source>Stage hunk</source>
        <translation>Добавить фрагмент в индекс</translation>
    </message>
    <message>
        <source>Unstage hunk</source>
        <translation>Убрать фрагмент из индекса</translation>
    </message>
    <message>
        <source>Discard hunk</source>
        <translation>Отменить изменения фрагмента</translation>
    </message>
    <message>
        <source>Unstage Hunk</source>
        <translation>Убрать фрагмент из индекса</translation>
    </message>
    <message>
        <source>Stage Hunk</source>
        <translation>Добавить фрагмент в индекс</translation>
    </message>
    <message>
        <source>Discard Hunk</source>
        <translation>Отменить изменения фрагмента</translation>
    </message>
    <message>
        <source>No changes</source>
        <translation>Изменений нет</translation>
    </message>
    <message>
        <source>Index matches HEAD</source>
        <translation>Индекс совпадает с HEAD</translation>
    </message>
    <message>
        <source>Working tree matches the index</source>
        <translation>Рабочая копия совпадает с индексом</translation>
    </message>
</context>
<context>
    <name>zun_app::DiffColumnsHeader</name>
    <message>
        <source>Index</source>
        <translation>Индекс</translation>
    </message>
    <message>
        <source>staged</source>
        <translation>в индексе</translation>
    </message>
    <message>
        <source>Working Tree</source>
        <translation>Рабочая копия</translation>
    </message>
    <message>
        <source>● unstaged</source>
        <translation>● не в индексе</translation>
    </message>
</context>
<context>
    <name>zun_app::DiffPeekPopover</name>
    <message numerus="yes">
        <source>+%n more lines</source>
        <translation>
            <numerusform>+ещё %n строка</numerusform>
            <numerusform>+ещё %n строки</numerusform>
            <numerusform>+ещё %n строк</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>added %n lines · Revert removes them</source>
        <translation>
            <numerusform>добавлена %n строка · откат её удалит</numerusform>
            <numerusform>добавлены %n строки · откат их удалит</numerusform>
            <numerusform>добавлено %n строк · откат их удалит</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>removed %n lines · Revert restores them</source>
        <translation>
            <numerusform>удалена %n строка · откат её вернёт</numerusform>
            <numerusform>удалены %n строки · откат их вернёт</numerusform>
            <numerusform>удалено %n строк · откат их вернёт</numerusform>
        </translation>
    </message>
    <message>
        <source>Stage hunk</source>
        <translation>Добавить фрагмент в индекс</translation>
    </message>
    <message>
        <source>Save the file to stage this hunk</source>
        <translation>Сохраните файл, чтобы добавить фрагмент в индекс</translation>
    </message>
    <message>
        <source>HEAD · %1</source>
        <translation>HEAD · %1</translation>
    </message>
    <message>
        <source>Stage</source>
        <translation>В индекс</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Откатить</translation>
    </message>
</context>
<context>
    <name>zun_app::DiffTopBar</name>
    <message>
        <source>HEAD ↔ Index</source>
        <translation>HEAD ↔ Индекс</translation>
    </message>
    <message>
        <source>Index ↔ Working Tree</source>
        <translation>Индекс ↔ Рабочая копия</translation>
    </message>
    <message>
        <source>Unstage File</source>
        <translation>Убрать файл из индекса</translation>
    </message>
    <message>
        <source>Stage File</source>
        <translation>Добавить файл в индекс</translation>
    </message>
</context>
<context>
    <name>zun_app::EditController</name>
    <message>
        <source>The selection is larger than %1 MiB and was not copied.</source>
        <translation>Выделение больше %1 МиБ и не было скопировано.</translation>
    </message>
</context>
<context>
    <name>zun_app::EditorStatusBar</name>
    <message>
        <source>read-only</source>
        <translation>только чтение</translation>
    </message>
    <message>
        <source>Ln %1, Col %2</source>
        <translation>Стр %1, Стлб %2</translation>
    </message>
    <message numerus="yes">
        <source>%n words</source>
        <translation>
            <numerusform>%n слово</numerusform>
            <numerusform>%n слова</numerusform>
            <numerusform>%n слов</numerusform>
        </translation>
    </message>
    <message>
        <source>Page %1 / %2</source>
        <translation>Страница %1 / %2</translation>
    </message>
    <message>
        <source>Encoding: %1. Click to change.</source>
        <translation>Кодировка: %1. Щёлкните, чтобы изменить.</translation>
    </message>
</context>
<context>
    <name>zun_app::EditorWidget</name>
    <message>
        <source>File reloaded</source>
        <translation>Файл перезагружен</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Opening %1…</source>
        <translation>Открытие %1…</translation>
    </message>
    <message>
        <source>File deleted on disk</source>
        <translation>Файл удалён с диска</translation>
    </message>
    <message>
        <source>File reloaded (changed on disk)</source>
        <translation>Файл перезагружен (изменён на диске)</translation>
    </message>
    <message>
        <source>%1 changed on disk: read-only until reloaded</source>
        <translation>%1 изменён на диске: только чтение до перезагрузки</translation>
    </message>
    <message>
        <source>This file</source>
        <translation>Этот файл</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 ГБ</translation>
    </message>
    <message>
        <source>minimap</source>
        <translation>миникарта</translation>
    </message>
    <message>
        <source>multi-line regex</source>
        <translation>многострочные регулярные выражения</translation>
    </message>
    <message>
        <source>symbol indexing</source>
        <translation>индексация символов</translation>
    </message>
    <message>
        <source>crash recovery</source>
        <translation>восстановление после сбоя</translation>
    </message>
    <message>
        <source>Answer the recovery banner before saving</source>
        <translation>Ответьте на панель восстановления перед сохранением</translation>
    </message>
    <message>
        <source>%1 changed on disk while open; reload it before saving.</source>
        <translation>%1 изменён на диске, пока был открыт; перезагрузите его перед сохранением.</translation>
    </message>
    <message>
        <source>%1 could not be opened (%2); it is not saved over. Choose another name.</source>
        <translation>Не удалось открыть %1 (%2); поверх него не сохраняется. Выберите другое имя.</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>Не удалось сохранить %1: %2</translation>
    </message>
    <message>
        <source>This document cannot be converted to UTF-8.</source>
        <translation>Этот документ нельзя преобразовать в UTF-8.</translation>
    </message>
    <message>
        <source>The byte 0x%1 on line %2 cannot be written in %3.</source>
        <translation>Байт 0x%1 в строке %2 нельзя записать в кодировке %3.</translation>
    </message>
    <message>
        <source>The character “%1” (U+%2) on line %3 cannot be written in %4.</source>
        <translation>Символ «%1» (U+%2) в строке %3 нельзя записать в кодировке %4.</translation>
    </message>
    <message>
        <source>Cannot Save</source>
        <translation>Невозможно сохранить</translation>
    </message>
    <message>
        <source>Save as UTF-8</source>
        <translation>Сохранить в UTF-8</translation>
    </message>
    <message>
        <source>Go to Character</source>
        <translation>Перейти к символу</translation>
    </message>
    <message>
        <source>%1 is read-only. Overwrite it anyway? Its permissions stay as they are.</source>
        <translation>%1 доступен только для чтения. Всё равно перезаписать? Права доступа останутся прежними.</translation>
    </message>
    <message>
        <source>Read-Only File</source>
        <translation>Файл только для чтения</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Перезаписать</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Нет результатов</translation>
    </message>
    <message numerus="yes">
        <source>%Ln+ matches</source>
        <translation>
            <numerusform>%Ln+ совпадение</numerusform>
            <numerusform>%Ln+ совпадения</numerusform>
            <numerusform>%Ln+ совпадений</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln matches</source>
        <translation>
            <numerusform>%Ln совпадение</numerusform>
            <numerusform>%Ln совпадения</numerusform>
            <numerusform>%Ln совпадений</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>No matches in view</source>
        <translation>Нет совпадений в видимой области</translation>
    </message>
    <message>
        <source>%1 in view</source>
        <translation>%1 в видимой области</translation>
    </message>
    <message>
        <source>No nearby match</source>
        <translation>Поблизости совпадений нет</translation>
    </message>
    <message numerus="yes">
        <source>Replaced %Ln matches near the view; more may remain.</source>
        <translation>
            <numerusform>Заменено %Ln совпадение рядом с видимой областью; могут остаться и другие.</numerusform>
            <numerusform>Заменено %Ln совпадения рядом с видимой областью; могут остаться и другие.</numerusform>
            <numerusform>Заменено %Ln совпадений рядом с видимой областью; могут остаться и другие.</numerusform>
        </translation>
    </message>
    <message>
        <source>Unsaved changes are too large for crash recovery</source>
        <translation>Несохранённые изменения слишком велики для восстановления после сбоя</translation>
    </message>
    <message>
        <source>%1 (recovered)</source>
        <translation>%1 (восстановлено)</translation>
    </message>
    <message>
        <source>%1 changed on disk; nothing was saved. Reload it, or keep your changes and save again.</source>
        <translation>%1 изменён на диске; ничего не сохранено. Перезагрузите файл или оставьте свои изменения и сохраните снова.</translation>
    </message>
    <message>
        <source>it changed on disk</source>
        <translation>он изменён на диске</translation>
    </message>
    <message>
        <source>a character cannot be written in its encoding</source>
        <translation>символ нельзя записать в его кодировке</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>файл только для чтения</translation>
    </message>
    <message>
        <source>The recovered text is too large to open beside; apply or discard it.</source>
        <translation>Восстановленный текст слишком велик, чтобы открыть его рядом; примените или отбросьте его.</translation>
    </message>
    <message>
        <source>The text opened beside could not be kept for recovery; this tab keeps it until you decide.</source>
        <translation>Текст, открытый рядом, не удалось сохранить для восстановления; эта вкладка хранит его, пока вы не решите.</translation>
    </message>
    <message>
        <source>%1 had mixed line endings; it is saved with %2 line endings throughout.</source>
        <translation>В %1 были разные концы строк; файл сохраняется с концами строк %2 везде.</translation>
    </message>
    <message>
        <source>The text of %1 is unavailable: the file changed on disk. Reload it to see it again.</source>
        <translation>Текст %1 недоступен: файл изменён на диске. Перезагрузите его, чтобы снова увидеть текст.</translation>
    </message>
    <message>
        <source>it is being saved</source>
        <translation>он сейчас сохраняется</translation>
    </message>
    <message>
        <source>Saving… %1 %</source>
        <translation>Сохранение… %1 %</translation>
    </message>
    <message>
        <source>Failed to stage hunk</source>
        <translation>Не удалось проиндексировать фрагмент</translation>
    </message>
    <message>
        <source>Changes in this hunk are already staged</source>
        <translation>Изменения этого фрагмента уже проиндексированы</translation>
    </message>
    <message>
        <source>Hunk staged</source>
        <translation>Фрагмент проиндексирован</translation>
    </message>
</context>
<context>
    <name>zun_app::EncodingMenus</name>
    <message>
        <source>Line Separators</source>
        <translation>Разделители строк</translation>
    </message>
    <message>
        <source>Windows (CRLF)</source>
        <translation>Windows (CRLF)</translation>
    </message>
    <message>
        <source>Unix (LF)</source>
        <translation>Unix (LF)</translation>
    </message>
    <message>
        <source>Mac (CR)</source>
        <translation>Mac (CR)</translation>
    </message>
    <message>
        <source>Encod&amp;ing</source>
        <translation>&amp;Кодировка</translation>
    </message>
    <message>
        <source>&amp;Reopen with Encoding</source>
        <translation>&amp;Открыть заново в кодировке</translation>
    </message>
    <message>
        <source>[Untitled]</source>
        <translation>[Без имени]</translation>
    </message>
    <message>
        <source>Reopen with Encoding</source>
        <translation>Открыть заново в кодировке</translation>
    </message>
    <message>
        <source>Unsaved changes in %1 will be lost. Reopen it in %2?</source>
        <translation>Несохранённые изменения в %1 будут потеряны. Открыть заново в кодировке %2?</translation>
    </message>
    <message>
        <source>%1 cannot be read as %2.</source>
        <translation>%1 нельзя прочитать как %2.</translation>
    </message>
    <message>
        <source>Failed to open %1</source>
        <translation>Не удалось открыть %1</translation>
    </message>
</context>
<context>
    <name>zun_app::ExternalChangeBanner</name>
    <message>
        <source>Reload</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>Keep my changes</source>
        <translation>Оставить мои изменения</translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation>Подробнее</translation>
    </message>
    <message>
        <source>%1 changed on disk</source>
        <translation>%1 изменён на диске</translation>
    </message>
    <message>
        <source>%1 deleted on disk</source>
        <translation>%1 удалён с диска</translation>
    </message>
    <message>
        <source>%1 changed on disk and is read-only until reloaded</source>
        <translation>%1 изменён на диске и доступен только для чтения до перезагрузки</translation>
    </message>
</context>
<context>
    <name>zun_app::FileAssociationsDialog</name>
    <message>
        <source>File Associations</source>
        <translation>Сопоставление файлов</translation>
    </message>
    <message>
        <source>The application will register as a handler for the selected file types (the «Open with» item). This does not replace the current default application — you can set Zun as default in your desktop&apos;s settings.</source>
        <translation>Приложение зарегистрируется как обработчик выбранных типов файлов (пункт «Открыть с помощью»). Текущее приложение по умолчанию не заменяется — сделать Zun приложением по умолчанию можно в настройках рабочего стола.</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Зарегистрировать</translation>
    </message>
    <message>
        <source>Remove Associations</source>
        <translation>Удалить сопоставления</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source> · registered</source>
        <translation> · зарегистрирован</translation>
    </message>
    <message>
        <source>Select at least one type.</source>
        <translation>Выберите хотя бы один тип.</translation>
    </message>
    <message>
        <source>Done: %1 types registered.</source>
        <translation>Готово: зарегистрировано типов — %1.</translation>
    </message>
    <message>
        <source>Associations removed.</source>
        <translation>Сопоставления удалены.</translation>
    </message>
</context>
<context>
    <name>zun_app::FindBar</name>
    <message>
        <source>Regular expression (RE2 syntax)</source>
        <translation>Регулярное выражение (синтаксис RE2)</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Учитывать регистр</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Слово целиком</translation>
    </message>
    <message>
        <source>Wrap around</source>
        <translation>С начала после конца</translation>
    </message>
    <message>
        <source>Find in selection</source>
        <translation>Искать в выделенном</translation>
    </message>
    <message>
        <source>Highlight all matches</source>
        <translation>Подсвечивать все совпадения</translation>
    </message>
    <message>
        <source>Preserve case</source>
        <translation>Сохранять регистр</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Найти:</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Recent searches</source>
        <translation>Недавние поиски</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter, Shift+F3)</source>
        <translation>Предыдущее совпадение (Shift+Enter, Shift+F3)</translation>
    </message>
    <message>
        <source>Next match (Enter, F3)</source>
        <translation>Следующее совпадение (Enter, F3)</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Закрыть (Esc)</translation>
    </message>
    <message>
        <source>Replace:</source>
        <translation>Заменить:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Recent replacements</source>
        <translation>Недавние замены</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Заменить все</translation>
    </message>
    <message>
        <source>Replace all matches in one undo group</source>
        <translation>Заменить все совпадения одним шагом отмены</translation>
    </message>
</context>
<context>
    <name>zun_app::FindInFilesDock</name>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Show the fragment on selection</source>
        <translation>Показывать фрагмент выбранного</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Папки</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Rules changed — the file list is being rebuilt</source>
        <translation>Правила изменились — список файлов собирается заново</translation>
    </message>
    <message>
        <source>Check finished</source>
        <translation>Проверка завершена</translation>
    </message>
    <message>
        <source>Recent searches</source>
        <translation>Недавние поиски</translation>
    </message>
    <message>
        <source>Stop search</source>
        <translation>Остановить поиск</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Учитывать регистр</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Слово целиком</translation>
    </message>
    <message>
        <source>Regular expression (RE2)</source>
        <translation>Регулярное выражение (RE2)</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
    <message>
        <source>Include or exclude files</source>
        <translation>Включить или исключить файлы</translation>
    </message>
    <message>
        <source>Pattern, e.g. src/** or !*.h</source>
        <translation>Шаблон, например src/** или !*.h</translation>
    </message>
    <message>
        <source>%1 of %2…</source>
        <translation>%1 из %2…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Развернуть все</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Свернуть все</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Поиск…</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln file(s)</source>
        <translation>
            <numerusform>%1 из %Ln файла</numerusform>
            <numerusform>%1 из %Ln файлов</numerusform>
            <numerusform>%1 из %Ln файлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s)</source>
        <translation>
            <numerusform>%Ln файл</numerusform>
            <numerusform>%Ln файла</numerusform>
            <numerusform>%Ln файлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Searching… %Ln match(es) · %1</source>
        <translation>
            <numerusform>Поиск… %Ln совпадение · %1</numerusform>
            <numerusform>Поиск… %Ln совпадения · %1</numerusform>
            <numerusform>Поиск… %Ln совпадений · %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %Ln file(s)</source>
        <translation>
            <numerusform>в %Ln файле</numerusform>
            <numerusform>в %Ln файлах</numerusform>
            <numerusform>в %Ln файлах</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped · %Ln match(es) %1</source>
        <translation>
            <numerusform>Остановлено · %Ln совпадение %1</numerusform>
            <numerusform>Остановлено · %Ln совпадения %1</numerusform>
            <numerusform>Остановлено · %Ln совпадений %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln match(es) %1 · %2 s</source>
        <translation>
            <numerusform>%Ln совпадение %1 · %2 с</numerusform>
            <numerusform>%Ln совпадения %1 · %2 с</numerusform>
            <numerusform>%Ln совпадений %1 · %2 с</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing found</source>
        <translation>Ничего не найдено</translation>
    </message>
    <message>
        <source>No matches in what was searched</source>
        <translation>Совпадений нет в том, что удалось просмотреть</translation>
    </message>
    <message>
        <source>Where to search</source>
        <translation>Где искать</translation>
    </message>
    <message>
        <source>Project &quot;%1&quot;</source>
        <translation>Проект «%1»</translation>
    </message>
    <message>
        <source>All folders</source>
        <translation>Все папки</translation>
    </message>
    <message>
        <source>Folder &quot;%1&quot;</source>
        <translation>Папка «%1»</translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n folder(s)</source>
        <translation>
            <numerusform>%1 · %n папка</numerusform>
            <numerusform>%1 · %n папки</numerusform>
            <numerusform>%1 · %n папок</numerusform>
        </translation>
    </message>
    <message>
        <source>Folder %1</source>
        <translation>Папка %1</translation>
    </message>
    <message>
        <source>%1 is being checked — results may be incomplete</source>
        <translation>%1 проверяется — результаты могут быть неполными</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more are being checked — results may be incomplete</source>
        <translation>
            <numerusform>%1 и ещё %n проверяются — результаты могут быть неполными</numerusform>
            <numerusform>%1 и ещё %n проверяются — результаты могут быть неполными</numerusform>
            <numerusform>%1 и ещё %n проверяются — результаты могут быть неполными</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: rules not read</source>
        <translation>%1: правила не прочитаны</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n set(s)</source>
        <translation>
            <numerusform>%1: %n набор</numerusform>
            <numerusform>%1: %n набора</numerusform>
            <numerusform>%1: %n наборов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Project: %n set(s)</source>
        <translation>
            <numerusform>Проект: %n набор</numerusform>
            <numerusform>Проект: %n набора</numerusform>
            <numerusform>Проект: %n наборов</numerusform>
        </translation>
    </message>
    <message>
        <source>Project rule &quot;%1&quot;</source>
        <translation>Правило проекта «%1»</translation>
    </message>
    <message>
        <source>Searches only in: %1</source>
        <translation>Ищет только в: %1</translation>
    </message>
    <message>
        <source>patterns: %1</source>
        <translation>шаблоны: %1</translation>
    </message>
    <message>
        <source>and in files without an extension</source>
        <translation>и в файлах без расширения</translation>
    </message>
    <message>
        <source>No file matches</source>
        <translation>Ни один файл не подходит</translation>
    </message>
    <message>
        <source>Set &quot;%1&quot; is unknown to this version</source>
        <translation>Набор «%1» неизвестен этой версии</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Настроить</translation>
    </message>
</context>
<context>
    <name>zun_app::FindInFilesWorker</name>
    <message>
        <source>%1 no longer exists</source>
        <translation>%1 больше не существует</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 не является папкой</translation>
    </message>
    <message>
        <source>%1 could not be read</source>
        <translation>Не удалось прочитать %1</translation>
    </message>
    <message>
        <source>The regular expression cannot be searched</source>
        <translation>По этому регулярному выражению искать нельзя</translation>
    </message>
    <message>
        <source>The query cannot be searched</source>
        <translation>По этому запросу искать нельзя</translation>
    </message>
    <message numerus="yes">
        <source>%n folder(s) could not be listed</source>
        <translation>
            <numerusform>%n папку не удалось просмотреть</numerusform>
            <numerusform>%n папки не удалось просмотреть</numerusform>
            <numerusform>%n папок не удалось просмотреть</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be read</source>
        <translation>
            <numerusform>%n файл не удалось прочитать</numerusform>
            <numerusform>%n файла не удалось прочитать</numerusform>
            <numerusform>%n файлов не удалось прочитать</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) over 64 MiB were not searched</source>
        <translation>
            <numerusform>Не просмотрен %n документ больше 64 МиБ</numerusform>
            <numerusform>Не просмотрены %n документа больше 64 МиБ</numerusform>
            <numerusform>Не просмотрены %n документов больше 64 МиБ</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) that made their reader crash were not searched</source>
        <translation>
            <numerusform>Пропущен %n документ, чтение которого ранее привело к сбою</numerusform>
            <numerusform>Пропущены %n документа, чтение которых ранее привело к сбою</numerusform>
            <numerusform>Пропущены %n документов, чтение которых ранее привело к сбою</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) may have more matches than shown</source>
        <translation>
            <numerusform>В %n файле может быть больше совпадений, чем показано</numerusform>
            <numerusform>В %n файлах может быть больше совпадений, чем показано</numerusform>
            <numerusform>В %n файлах может быть больше совпадений, чем показано</numerusform>
        </translation>
    </message>
    <message>
        <source>Results cut at %L1 matches</source>
        <translation>Результаты обрезаны на %L1 совпадений</translation>
    </message>
</context>
<context>
    <name>zun_app::ForeignRtfQuestion</name>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>%1 was written by another program. Saving keeps its text, headings, lists, quotations, links and PNG pictures; its other formatting is lost.</source>
        <translation>%1 создан другой программой. При сохранении останутся текст, заголовки, списки, цитаты, ссылки и рисунки PNG; остальное оформление будет потеряно.</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Сохранить как…</translation>
    </message>
</context>
<context>
    <name>zun_app::ImageDialog</name>
    <message>
        <source>Insert image</source>
        <translation>Вставить изображение</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>no file selected</source>
        <translation>файл не выбран</translation>
    </message>
    <message>
        <source>Caption / alt</source>
        <translation>Подпись / alt</translation>
    </message>
    <message>
        <source>shown under the figure and goes into the format&apos;s markup</source>
        <translation>показывается под рисунком и попадает в разметку формата</translation>
    </message>
    <message>
        <source>Esc — cancel · Enter — insert</source>
        <translation>Esc — отмена · Enter — вставить</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Choose image</source>
        <translation>Выбор изображения</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.webp *.svg *.gif)</source>
        <translation>Изображения (*.png *.jpg *.jpeg *.webp *.svg *.gif)</translation>
    </message>
    <message>
        <source>%1 · %2 · %3×%4</source>
        <translation>%1 · %2 · %3×%4</translation>
    </message>
    <message>
        <source>⚠ failed to load image</source>
        <translation>⚠ не удалось загрузить изображение</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 КБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 · %2×%3</source>
        <translation>%1 · %2×%3</translation>
    </message>
</context>
<context>
    <name>zun_app::ImageDropZone</name>
    <message>
        <source>Drag a file here or</source>
        <translation>Перетащите файл сюда или</translation>
    </message>
    <message>
        <source>browse for one</source>
        <translation>выберите его</translation>
    </message>
    <message>
        <source>png · jpeg · webp · svg — embedded in the file (fb2 base64 / epub resource)</source>
        <translation>png · jpeg · webp · svg — встраивается в файл (fb2 base64 / ресурс epub)</translation>
    </message>
</context>
<context>
    <name>zun_app::LinkDialog</name>
    <message>
        <source>Edit link</source>
        <translation>Изменить ссылку</translation>
    </message>
    <message>
        <source>Insert link</source>
        <translation>Вставить ссылку</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>URL · #anchor in the document · path to a project file</source>
        <translation>URL · #якорь в документе · путь к файлу проекта</translation>
    </message>
    <message>
        <source>Esc — cancel · Enter — insert</source>
        <translation>Esc — отмена · Enter — вставить</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Вставить</translation>
    </message>
</context>
<context>
    <name>zun_app::LinkPopover</name>
    <message>
        <source>Open in browser</source>
        <translation>Открыть в браузере</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Копировать адрес</translation>
    </message>
    <message>
        <source>Break link</source>
        <translation>Убрать ссылку</translation>
    </message>
</context>
<context>
    <name>zun_app::LinkedPdfView</name>
    <message>
        <source>Page %1</source>
        <translation>Страница %1</translation>
    </message>
    <message>
        <source>Finding the heading of the link…</source>
        <translation>Поиск заголовка, к которому ведёт ссылка…</translation>
    </message>
    <message>
        <source>Finding the heading of the link… %1%</source>
        <translation>Поиск заголовка, к которому ведёт ссылка… %1%</translation>
    </message>
</context>
<context>
    <name>zun_app::LspBinding</name>
    <message>
        <source>LSP: clangd not found in PATH (&quot;%1&quot;) — diagnostics unavailable</source>
        <translation>LSP: clangd не найден в PATH («%1») — диагностика недоступна</translation>
    </message>
    <message>
        <source>LSP: compile_commands.json not found — diagnostics running in fallback mode (false positives/truncated errors possible); generate the database for accuracy</source>
        <translation>LSP: compile_commands.json не найден — диагностика работает в запасном режиме (возможны ложные срабатывания и обрезанные ошибки); создайте базу компиляции для точности</translation>
    </message>
    <message>
        <source>UE: .clangd is already up to date</source>
        <translation>UE: .clangd уже актуален</translation>
    </message>
    <message>
        <source>UE: .clangd generated from the UBT project — clangd is now accurate</source>
        <translation>UE: .clangd создан из проекта UBT — теперь clangd точен</translation>
    </message>
    <message>
        <source>UE project without VS project files — generate them (right-click the .uproject → Generate…), then retry</source>
        <translation>Проект UE без файлов проекта VS — создайте их (правый щелчок по .uproject → Generate…), затем повторите</translation>
    </message>
    <message>
        <source>UE: failed to generate .clangd (parse/write error)</source>
        <translation>UE: не удалось создать .clangd (ошибка разбора или записи)</translation>
    </message>
</context>
<context>
    <name>zun_app::MainWindow</name>
    <message>
        <source>Ready</source>
        <translation>Готово</translation>
    </message>
</context>
<context>
    <name>zun_app::OpenRoad</name>
    <message>
        <source>It is not a regular file.</source>
        <translation>Это не обычный файл.</translation>
    </message>
    <message>
        <source>Its bytes cannot be decoded as text.</source>
        <translation>Его байты не декодируются как текст.</translation>
    </message>
    <message>
        <source>It could not be read.</source>
        <translation>Его не удалось прочитать.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открытие</translation>
    </message>
    <message>
        <source>Failed to open %1</source>
        <translation>Не удалось открыть %1</translation>
    </message>
    <message>
        <source>Failed to open PDF: %1</source>
        <translation>Не удалось открыть PDF: %1</translation>
    </message>
    <message>
        <source>Opening %1…</source>
        <translation>Открытие %1…</translation>
    </message>
    <message>
        <source>On %1 the application previously terminated abnormally.

Open it anyway?</source>
        <translation>На файле %1 приложение ранее аварийно завершилось.

Всё равно открыть?</translation>
    </message>
    <message>
        <source>%1 looks like a binary file.

Open it as text anyway?</source>
        <translation>%1 похож на двоичный файл.

Всё равно открыть как текст?</translation>
    </message>
    <message>
        <source>No such file.</source>
        <translation>Нет такого файла.</translation>
    </message>
</context>
<context>
    <name>zun_app::OpenWays</name>
    <message>
        <source>Opened folder: %1</source>
        <translation>Открыта папка: %1</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открытие</translation>
    </message>
    <message>
        <source>Failed to open %1</source>
        <translation>Не удалось открыть %1</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Failed to read file: %1</source>
        <translation>Не удалось прочитать файл: %1</translation>
    </message>
    <message>
        <source>The PDF has no text layer (possibly a scan).</source>
        <translation>В PDF нет текстового слоя (возможно, это скан).</translation>
    </message>
</context>
<context>
    <name>zun_app::PaperTextEdit</name>
    <message>
        <source>%1 was not inserted: it is not a regular file.</source>
        <translation>%1 не вставлен: это не обычный файл.</translation>
    </message>
    <message>
        <source>%1 was not inserted: pictures over 64 MiB are not inserted.</source>
        <translation>%1 не вставлен: изображения больше 64 МиБ не вставляются.</translation>
    </message>
</context>
<context>
    <name>zun_app::PdfLinkOpening</name>
    <message>
        <source>Open Link</source>
        <translation>Открыть ссылку</translation>
    </message>
    <message>
        <source>This link leads outside the web:

%1

Open it with the program the system has for it?</source>
        <translation>Эта ссылка ведёт не на веб-страницу:

%1

Открыть её программой, которую система назначила для таких адресов?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
</context>
<context>
    <name>zun_app::PdfPageList</name>
    <message>
        <source>Pages</source>
        <translation>Страницы</translation>
    </message>
</context>
<context>
    <name>zun_app::PdfPropsPopover</name>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Создан</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Изменён</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Страниц</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Формат</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>PDF version</source>
        <translation>Версия PDF</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Движок</translation>
    </message>
    <message>
        <source>Text layer</source>
        <translation>Слой текста</translation>
    </message>
    <message>
        <source>Protection</source>
        <translation>Защита</translation>
    </message>
    <message>
        <source>DOCUMENT PROPERTIES</source>
        <translation>СВОЙСТВА ДОКУМЕНТА</translation>
    </message>
</context>
<context>
    <name>zun_app::PdfToolbar</name>
    <message>
        <source>Previous page</source>
        <translation>Предыдущая страница</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>Следующая страница</translation>
    </message>
    <message>
        <source>Hand (pan)</source>
        <translation>Рука (прокрутка)</translation>
    </message>
    <message>
        <source>Search · Ctrl+F</source>
        <translation>Поиск · Ctrl+F</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Извлечь</translation>
    </message>
    <message>
        <source>Extract to editable view</source>
        <translation>Извлечь в редактируемый вид</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;color:%1&quot;&gt;Qt PDF&lt;/span&gt; · text layer %2 &lt;span style=&quot;color:%3&quot;&gt;▾&lt;/span&gt;</source>
        <translation>&lt;span style=&quot;color:%1&quot;&gt;Qt PDF&lt;/span&gt; · текстовый слой %2 &lt;span style=&quot;color:%3&quot;&gt;▾&lt;/span&gt;</translation>
    </message>
</context>
<context>
    <name>zun_app::PdfViewerWidget</name>
    <message>
        <source>%1 of %2 · page %3</source>
        <translation>%1 из %2 · стр. %3</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Поиск…</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Нет результатов</translation>
    </message>
    <message>
        <source>scanned — text layer unavailable</source>
        <translation>скан — текстового слоя нет</translation>
    </message>
</context>
<context>
    <name>zun_app::PluginsBinding</name>
    <message>
        <source>Plugins loaded: %1</source>
        <translation>Загружено плагинов: %1</translation>
    </message>
</context>
<context>
    <name>zun_app::PluginsPanel</name>
    <message>
        <source>Plugins</source>
        <translation>Плагины</translation>
    </message>
    <message>
        <source>SANDBOXED  ·  WASM · isolated</source>
        <translation>В ПЕСОЧНИЦЕ  ·  WASM · изолированы</translation>
    </message>
    <message>
        <source>TRUSTED  ·  native · C ABI v1</source>
        <translation>ДОВЕРЕННЫЕ  ·  нативные · C ABI v1</translation>
    </message>
    <message>
        <source>WASM tier not available yet</source>
        <translation>Уровень WASM пока недоступен</translation>
    </message>
    <message>
        <source>No plugins loaded</source>
        <translation>Плагины не загружены</translation>
    </message>
    <message>
        <source>core</source>
        <translation>ядро</translation>
    </message>
</context>
<context>
    <name>zun_app::ProjectTreePanel</name>
    <message>
        <source>Zun project has no folders. Add one from the list below: its context menu → “Add Folder to Project”.</source>
        <translation>В проекте Zun нет папок. Добавьте папку из списка ниже: её контекстное меню → «Добавить папку в проект».</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Папки</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>Projects Menu</source>
        <translation>Меню проектов</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>Свернуть всё</translation>
    </message>
    <message>
        <source>No folders open yet.</source>
        <translation>Пока не открыто ни одной папки.</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>Открыть папку…</translation>
    </message>
    <message>
        <source>Open Project…</source>
        <translation>Открыть проект…</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Проекты</translation>
    </message>
    <message>
        <source>Make Active Folder</source>
        <translation>Сделать активной папкой</translation>
    </message>
    <message>
        <source>Add Folder to Project</source>
        <translation>Добавить папку в проект</translation>
    </message>
    <message>
        <source>Remove Folder</source>
        <translation>Убрать папку</translation>
    </message>
    <message>
        <source>Remove Folder from Project</source>
        <translation>Убрать папку из проекта</translation>
    </message>
    <message>
        <source>Zun project file is not being written. The folders shown here differ from the file.</source>
        <translation>Файл проекта Zun не записывается. Папки, показанные здесь, отличаются от записанных в файле.</translation>
    </message>
    <message>
        <source>Rename Project…</source>
        <translation>Переименовать проект…</translation>
    </message>
    <message>
        <source>Search Settings…</source>
        <translation>Настройки поиска…</translation>
    </message>
    <message>
        <source>Close Project</source>
        <translation>Закрыть проект</translation>
    </message>
    <message>
        <source>Project Menu</source>
        <translation>Меню проекта</translation>
    </message>
</context>
<context>
    <name>zun_app::QuarantineBanner</name>
    <message>
        <source>Restore Anyway</source>
        <translation>Всё равно восстановить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>%1 not opened: the app crashed on it</source>
        <translation>%1 не открыт: на нём приложение аварийно завершилось</translation>
    </message>
    <message>
        <source>%1 not opened: the app crashed on one of them</source>
        <translation>%1 не открыты: на одном из них приложение аварийно завершилось</translation>
    </message>
    <message>
        <source>%1 not opened: looks binary, and no plugin accepts it</source>
        <translation>%1 не открыт: похож на двоичный, и ни один модуль его не принимает</translation>
    </message>
    <message>
        <source>Unsaved changes to %1 not restored: the app crashed on them</source>
        <translation>Несохранённые изменения %1 не восстановлены: на них приложение аварийно завершилось</translation>
    </message>
</context>
<context>
    <name>zun_app::RecentMenuItem</name>
    <message>
        <source>Missing on disk</source>
        <translation>Нет на диске</translation>
    </message>
</context>
<context>
    <name>zun_app::RecentMenus</name>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Недавние</translation>
    </message>
    <message>
        <source>&amp;Recent Projects</source>
        <translation>Н&amp;едавние проекты</translation>
    </message>
    <message>
        <source>No recent projects</source>
        <translation>Нет недавних проектов</translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation>Нет недавних файлов</translation>
    </message>
    <message>
        <source>Clear Recent</source>
        <translation>Очистить список</translation>
    </message>
</context>
<context>
    <name>zun_app::RecoveryBanner</name>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Open beside</source>
        <translation>Открыть рядом</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Отбросить</translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation>Подробнее</translation>
    </message>
    <message>
        <source>%1 changed on disk since the last session. Apply its unsaved changes to the new version?</source>
        <translation>%1 изменился на диске после прошлого сеанса. Применить несохранённые изменения к новой версии?</translation>
    </message>
    <message>
        <source>%1 changed on disk: %2 of %3 unsaved changes from the last session no longer fit it.</source>
        <translation>%1 изменился на диске: несохранённые изменения прошлого сеанса больше не подходят к нему (%2 из %3).</translation>
    </message>
    <message>
        <source>%1 changed on disk: the unsaved changes from the last session no longer fit it.</source>
        <translation>%1 изменился на диске: несохранённые изменения прошлого сеанса больше не подходят к нему.</translation>
    </message>
    <message>
        <source>%1 changed on disk: the unsaved changes from the last session no longer fit it (not fitting: %2).</source>
        <translation>%1 изменился на диске: несохранённые изменения прошлого сеанса больше не подходят к нему (не подходят: %2).</translation>
    </message>
    <message>
        <source>%1 was deleted: the unsaved changes from the last session have nothing to apply to.</source>
        <translation>%1 удалён: несохранённые изменения прошлого сеанса не к чему применить.</translation>
    </message>
    <message>
        <source>%1 does not exist. Restore the unsaved text from the last session? Saving it creates the file.</source>
        <translation>%1 не существует. Восстановить несохранённый текст прошлого сеанса? При сохранении файл будет создан.</translation>
    </message>
    <message>
        <source>The unsaved changes from the last session could not be restored.</source>
        <translation>Не удалось восстановить несохранённые изменения прошлого сеанса.</translation>
    </message>
</context>
<context>
    <name>zun_app::RichDialogCard</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>zun_app::RichEditorWidget</name>
    <message>
        <source>The book could not be read again: only part of it is shown, and it cannot be saved. Reopen the file to edit it.</source>
        <translation>Книгу не удалось прочитать заново: показана только её часть, и её нельзя сохранить. Откройте файл снова, чтобы редактировать его.</translation>
    </message>
    <message>
        <source>Loading book… %v / %m</source>
        <translation>Загрузка книги… %v / %m</translation>
    </message>
    <message>
        <source>Back to document</source>
        <translation>Вернуться к документу</translation>
    </message>
    <message>
        <source>Edit metadata (description)</source>
        <translation>Редактировать метаданные (описание)</translation>
    </message>
    <message>
        <source>Answer the recovery banner before saving</source>
        <translation>Ответьте на панель восстановления перед сохранением</translation>
    </message>
    <message>
        <source>The book is still loading</source>
        <translation>Книга ещё загружается</translation>
    </message>
    <message>
        <source>Only part of the book is loaded; it is not saved. Reopen the file to edit it.</source>
        <translation>Загружена только часть книги; она не сохраняется. Откройте файл снова, чтобы редактировать его.</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>Не удалось сохранить %1: %2</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Полужирный</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Курсив</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Подчёркнутый</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>Зачёркнутый</translation>
    </message>
    <message>
        <source>Bullet list</source>
        <translation>Маркированный список</translation>
    </message>
    <message>
        <source>Numbered list</source>
        <translation>Нумерованный список</translation>
    </message>
    <message>
        <source>Align left</source>
        <translation>По левому краю</translation>
    </message>
    <message>
        <source>Align centre</source>
        <translation>По центру</translation>
    </message>
    <message>
        <source>Align right</source>
        <translation>По правому краю</translation>
    </message>
    <message>
        <source>Justify</source>
        <translation>По ширине</translation>
    </message>
    <message>
        <source>Link… · Ctrl+K</source>
        <translation>Ссылка… · Ctrl+K</translation>
    </message>
    <message>
        <source>Image…</source>
        <translation>Изображение…</translation>
    </message>
    <message>
        <source>Paragraph style</source>
        <translation>Стиль абзаца</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>Основной текст</translation>
    </message>
    <message>
        <source>Heading 1</source>
        <translation>Заголовок 1</translation>
    </message>
    <message>
        <source>Heading 2</source>
        <translation>Заголовок 2</translation>
    </message>
    <message>
        <source>Heading 3</source>
        <translation>Заголовок 3</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>Цитата</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Код</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Нет результатов</translation>
    </message>
    <message>
        <source>%1+</source>
        <translation>%1+</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>Совпадений: %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>Crash recovery is off for this document</source>
        <translation>Восстановление после сбоя для этого документа отключено</translation>
    </message>
</context>
<context>
    <name>zun_app::SaveRoad</name>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Could not save the document to:
%1</source>
        <translation>Не удалось сохранить документ в:
%1</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Export to PDF</source>
        <translation>Экспорт в PDF</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Экспортировано в %1</translation>
    </message>
    <message>
        <source>Failed to write file: %1</source>
        <translation>Не удалось записать файл: %1</translation>
    </message>
    <message>
        <source>Failed to save the PDF</source>
        <translation>Не удалось сохранить PDF</translation>
    </message>
    <message>
        <source>Markdown preview is not available.</source>
        <translation>Предпросмотр Markdown недоступен.</translation>
    </message>
</context>
<context>
    <name>zun_app::ScanStatusSegment</name>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 of %2 · %3</source>
        <translation>%1 из %2 · %3</translation>
    </message>
    <message>
        <source>Background work on folders</source>
        <translation>Фоновая работа с папками</translation>
    </message>
    <message>
        <source>Index: finishing</source>
        <translation>Индекс: завершение</translation>
    </message>
    <message>
        <source>Content index: %1 · writing the report</source>
        <translation>Индекс содержимого: %1 · запись отчёта</translation>
    </message>
    <message>
        <source>Index %1 %</source>
        <translation>Индекс %1 %</translation>
    </message>
    <message>
        <source>Content index: %1 · files %2 of %3 · %4 of %5 MB</source>
        <translation>Индекс содержимого: %1 · файлы %2 из %3 · %4 из %5 МБ</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Папки</translation>
    </message>
    <message>
        <source>Checking the file list · %1 of ~%2</source>
        <translation>Проверка списка файлов · %1 из ~%2</translation>
    </message>
    <message>
        <source>Checking the file list · %1</source>
        <translation>Проверка списка файлов · %1</translation>
    </message>
    <message>
        <source>Queued</source>
        <translation>В очереди</translation>
    </message>
    <message>
        <source>Could not be listed</source>
        <translation>Не удалось прочитать</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
</context>
<context>
    <name>zun_app::SearchFilterMenu</name>
    <message>
        <source>! before a pattern — exclude</source>
        <translation>! перед шаблоном — исключить</translation>
    </message>
    <message>
        <source>Exclude %1</source>
        <translation>Исключить %1</translation>
    </message>
    <message>
        <source>Include %1</source>
        <translation>Включить %1</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Языки</translation>
    </message>
    <message>
        <source>Purpose</source>
        <translation>Назначение</translation>
    </message>
    <message>
        <source>Yours</source>
        <translation>Ваши</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Проект</translation>
    </message>
</context>
<context>
    <name>zun_app::SearchFragment</name>
    <message>
        <source>Previous match</source>
        <translation>Предыдущее совпадение</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Следующее совпадение</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>File unavailable</source>
        <translation>Файл недоступен</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
</context>
<context>
    <name>zun_app::SearchHistoryMenu</name>
    <message>
        <source>Recent searches</source>
        <translation>Недавние поиски</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>↑ ↓ — select · Enter — search · Del — remove</source>
        <translation>↑ ↓ — выбор · Enter — поиск · Del — удалить</translation>
    </message>
</context>
<context>
    <name>zun_app::SearchRulesBlocks</name>
    <message>
        <source>Rules for all folders</source>
        <translation>Правила для всех папок</translation>
    </message>
    <message>
        <source>Respect .gitignore</source>
        <translation>Учитывать .gitignore</translation>
    </message>
    <message>
        <source>Nested .gitignore files and .git/info/exclude too</source>
        <translation>Также вложенные файлы .gitignore и .git/info/exclude</translation>
    </message>
    <message>
        <source>Syntax</source>
        <translation>Синтаксис</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключения</translation>
    </message>
    <message>
        <source>One .gitignore pattern per line</source>
        <translation>Один шаблон .gitignore в строке</translation>
    </message>
    <message>
        <source>Open as File</source>
        <translation>Открыть как файл</translation>
    </message>
    <message>
        <source>Save as Default</source>
        <translation>Сохранить как умолчание</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>Восстановить умолчание</translation>
    </message>
    <message>
        <source>Reset to Factory</source>
        <translation>Сбросить к заводским</translation>
    </message>
    <message>
        <source>The file changed on disk</source>
        <translation>Файл изменился на диске</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Keep Mine</source>
        <translation>Оставить моё</translation>
    </message>
    <message>
        <source>%1:%2 — %3</source>
        <translation>%1:%2 — %3</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>%1 could not be written.</source>
        <translation>Не удалось записать %1.</translation>
    </message>
    <message>
        <source>The current rules will be replaced.</source>
        <translation>Текущие правила будут заменены.</translation>
    </message>
    <message>
        <source>File sets</source>
        <translation>Наборы файлов</translation>
    </message>
    <message>
        <source>For the search filter and project rules</source>
        <translation>Для фильтра поиска и правил проектов</translation>
    </message>
    <message>
        <source>Patterns, one per line</source>
        <translation>Шаблоны, по одному в строке</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Restore Built-in</source>
        <translation>Восстановить встроенный</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Языки</translation>
    </message>
    <message>
        <source>Purpose</source>
        <translation>Назначение</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>изменён</translation>
    </message>
    <message>
        <source>Yours</source>
        <translation>Ваши</translation>
    </message>
    <message>
        <source>A set with this name exists</source>
        <translation>Набор с таким именем уже есть</translation>
    </message>
    <message>
        <source>New set</source>
        <translation>Новый набор</translation>
    </message>
    <message>
        <source>Set name</source>
        <translation>Имя набора</translation>
    </message>
    <message>
        <source>%1 (copy)</source>
        <translation>%1 (копия)</translation>
    </message>
</context>
<context>
    <name>zun_app::SessionRestorer</name>
    <message>
        <source>[Untitled]</source>
        <translation>[Без имени]</translation>
    </message>
</context>
<context>
    <name>zun_app::SettingsView</name>
    <message>
        <source>Appearance</source>
        <translation>Внешний вид</translation>
    </message>
    <message>
        <source>Fonts</source>
        <translation>Шрифты</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Редактор</translation>
    </message>
    <message>
        <source>Indentation</source>
        <translation>Отступы</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Файлы</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Reading and documents</source>
        <translation>Чтение и документы</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Обновления</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Interface language</source>
        <translation>Язык интерфейса</translation>
    </message>
    <message>
        <source>Menus, dialogs and messages</source>
        <translation>Меню, диалоги и сообщения</translation>
    </message>
    <message>
        <source>The new language applies after a restart</source>
        <translation>Новый язык вступит в силу после перезапуска</translation>
    </message>
    <message>
        <source>Restart now</source>
        <translation>Перезапустить</translation>
    </message>
    <message>
        <source>Theme and appearance</source>
        <translation>Тема и оформление</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Светлая</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Тёмная</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Тема</translation>
    </message>
    <message>
        <source>Light or dark</source>
        <translation>Светлая или тёмная</translation>
    </message>
    <message>
        <source>Graphite</source>
        <translation>Графит</translation>
    </message>
    <message>
        <source>Slate</source>
        <translation>Сланец</translation>
    </message>
    <message>
        <source>Style variant</source>
        <translation>Вариант стиля</translation>
    </message>
    <message>
        <source>Slate — calm and native · Graphite — dense and fast</source>
        <translation>Сланец — спокойный и привычный · Графит — плотный и быстрый</translation>
    </message>
    <message>
        <source>Comfortable</source>
        <translation>Просторная</translation>
    </message>
    <message>
        <source>Dense</source>
        <translation>Плотная</translation>
    </message>
    <message>
        <source>Interface density</source>
        <translation>Плотность интерфейса</translation>
    </message>
    <message>
        <source>Accent color</source>
        <translation>Акцентный цвет</translation>
    </message>
    <message>
        <source>Editor · code</source>
        <translation>Редактор · код</translation>
    </message>
    <message>
        <source>Font family</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>pt</source>
        <translation>пт</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Line height</source>
        <translation>Высота строки</translation>
    </message>
    <message>
        <source>Interface · menus, tabs, status bar</source>
        <translation>Интерфейс · меню, вкладки, строка состояния</translation>
    </message>
    <message>
        <source>px</source>
        <translation>пкс</translation>
    </message>
    <message>
        <source>Side panels · tree, Source Control</source>
        <translation>Боковые панели · дерево, система контроля версий</translation>
    </message>
    <message>
        <source>Search settings…</source>
        <translation>Поиск настроек…</translation>
    </message>
    <message>
        <source>Reset section</source>
        <translation>Сбросить раздел</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Exclusion list updated</source>
        <translation>Список исключений обновлён</translation>
    </message>
    <message>
        <source>Could not read the exclusion list</source>
        <translation>Не удалось прочитать список исключений</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Проверка…</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Отображение</translation>
    </message>
    <message>
        <source>Line numbers</source>
        <translation>Номера строк</translation>
    </message>
    <message>
        <source>Current line highlight</source>
        <translation>Подсветка текущей строки</translation>
    </message>
    <message>
        <source>Wrap long lines</source>
        <translation>Переносить длинные строки</translation>
    </message>
    <message>
        <source>Word wrap</source>
        <translation>Перенос по словам</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Selection only</source>
        <translation>Только в выделении</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Show whitespace characters</source>
        <translation>Показывать пробельные символы</translation>
    </message>
    <message>
        <source>Line ending markers</source>
        <translation>Знаки концов строк</translation>
    </message>
    <message>
        <source>CR, LF and CRLF are drawn as different arrows</source>
        <translation>CR, LF и CRLF рисуются разными стрелками</translation>
    </message>
    <message>
        <source>Code folding markers</source>
        <translation>Значки сворачивания кода</translation>
    </message>
    <message>
        <source>Column grid for wide characters</source>
        <translation>Сетка столбцов для широких символов</translation>
    </message>
    <message>
        <source>CJK characters and emoji occupy a whole number of columns</source>
        <translation>Символы CJK и эмодзи занимают целое число столбцов</translation>
    </message>
    <message>
        <source>Caret width</source>
        <translation>Ширина курсора</translation>
    </message>
    <message>
        <source>Tabs</source>
        <translation>Табуляция</translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation>Пробелы</translation>
    </message>
    <message>
        <source>Indent type</source>
        <translation>Тип отступа</translation>
    </message>
    <message>
        <source>Indent size</source>
        <translation>Размер отступа</translation>
    </message>
    <message>
        <source>Tab width in columns</source>
        <translation>Ширина табуляции в столбцах</translation>
    </message>
    <message>
        <source>Auto-detect from open file</source>
        <translation>Определять по открытому файлу</translation>
    </message>
    <message>
        <source>Guess type and width from content</source>
        <translation>Угадывать тип и ширину по содержимому</translation>
    </message>
    <message>
        <source>Auto-indent new line</source>
        <translation>Автоотступ новой строки</translation>
    </message>
    <message>
        <source>Encoding and format</source>
        <translation>Кодировка и формат</translation>
    </message>
    <message>
        <source>Encoding for new documents</source>
        <translation>Кодировка новых документов</translation>
    </message>
    <message>
        <source>Line ending</source>
        <translation>Конец строки</translation>
    </message>
    <message>
        <source>EOL</source>
        <translation>EOL</translation>
    </message>
    <message>
        <source>Large file threshold</source>
        <translation>Порог большого файла</translation>
    </message>
    <message>
        <source>Above this — LargeText mode (mmap)</source>
        <translation>Выше него — режим LargeText (mmap)</translation>
    </message>
    <message>
        <source>MiB</source>
        <translation>МиБ</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Недавние файлы</translation>
    </message>
    <message>
        <source>&quot;Open Recent&quot; list length</source>
        <translation>Длина списка «Недавние файлы»</translation>
    </message>
    <message>
        <source>How many files to keep in File → Open Recent. 0 disables history.</source>
        <translation>Сколько файлов хранить в Файл → Недавние файлы. 0 отключает историю.</translation>
    </message>
    <message>
        <source>files</source>
        <translation>файлов</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Сеанс</translation>
    </message>
    <message>
        <source>Restore tabs on startup</source>
        <translation>Восстанавливать вкладки при запуске</translation>
    </message>
    <message>
        <source>Reopen files that were open at last close. Only the main window remembers its session.</source>
        <translation>Снова открывать файлы, открытые при последнем закрытии. Сеанс запоминает только главное окно.</translation>
    </message>
    <message>
        <source>Keep unsaved changes</source>
        <translation>Сохранять несохранённые изменения</translation>
    </message>
    <message>
        <source>Unsaved changes and Untitled documents come back after any close, crash or restart.</source>
        <translation>Несохранённые изменения и безымянные документы возвращаются после любого закрытия, сбоя или перезапуска.</translation>
    </message>
    <message>
        <source>s</source>
        <translation>с</translation>
    </message>
    <message>
        <source>Autosave</source>
        <translation>Автосохранение</translation>
    </message>
    <message>
        <source>At a fixed interval</source>
        <translation>С постоянным интервалом</translation>
    </message>
    <message>
        <source>File watching</source>
        <translation>Слежение за файлами</translation>
    </message>
    <message>
        <source>Watch for external file changes</source>
        <translation>Следить за внешними изменениями файлов</translation>
    </message>
    <message>
        <source>Offer to reload when a file changes on disk</source>
        <translation>Предлагать перезагрузку, когда файл меняется на диске</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Производительность</translation>
    </message>
    <message>
        <source>Large file index cache</source>
        <translation>Кэш индекса больших файлов</translation>
    </message>
    <message>
        <source>Speeds up reopening</source>
        <translation>Ускоряет повторное открытие</translation>
    </message>
    <message>
        <source>Index cache</source>
        <translation>Кэш индексов</translation>
    </message>
    <message>
        <source>Clear index cache</source>
        <translation>Очистить кэш индексов</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Downloading… %1%</source>
        <translation>Загрузка… %1%</translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>Проверить сейчас</translation>
    </message>
    <message>
        <source>never checked</source>
        <translation>ещё не проверялось</translation>
    </message>
    <message>
        <source>version %1 requires %2 or later</source>
        <translation>версии %1 нужна %2 или новее</translation>
    </message>
    <message>
        <source>version %1 available</source>
        <translation>доступна версия %1</translation>
    </message>
    <message>
        <source>version %1 ready to install</source>
        <translation>версия %1 готова к установке</translation>
    </message>
    <message>
        <source>check failed</source>
        <translation>проверка не удалась</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Учитывать регистр</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Слово целиком</translation>
    </message>
    <message>
        <source>Regular expressions</source>
        <translation>Регулярные выражения</translation>
    </message>
    <message>
        <source>RE2</source>
        <translation>RE2</translation>
    </message>
    <message>
        <source>Automatically switch search scope</source>
        <translation>Автоматически переключать область поиска</translation>
    </message>
    <message>
        <source>Wrap search</source>
        <translation>Поиск по кругу</translation>
    </message>
    <message>
        <source>Highlight all matches</source>
        <translation>Подсвечивать все совпадения</translation>
    </message>
    <message>
        <source>Keep search history between sessions</source>
        <translation>Хранить историю поиска между сеансами</translation>
    </message>
    <message>
        <source>Content index</source>
        <translation>Индекс содержимого</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>Indexes and file lists take %1</source>
        <translation>Индексы и списки файлов занимают %1</translation>
    </message>
    <message>
        <source>Rules of a single project: the project&apos;s … menu → Search Settings…</source>
        <translation>Правила одного проекта: меню … проекта → Настройки поиска…</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Макет</translation>
    </message>
    <message>
        <source>Page width</source>
        <translation>Ширина страницы</translation>
    </message>
    <message>
        <source>Default zoom</source>
        <translation>Масштаб по умолчанию</translation>
    </message>
    <message>
        <source>Reading colors</source>
        <translation>Цвета для чтения</translation>
    </message>
    <message>
        <source>Match theme</source>
        <translation>Как в теме</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Бумага</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Набор</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>Current version</source>
        <translation>Текущая версия</translation>
    </message>
    <message>
        <source>Last checked</source>
        <translation>Последняя проверка</translation>
    </message>
    <message>
        <source>Automatic updates</source>
        <translation>Автоматические обновления</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>День</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Неделя</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Месяц</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>Автоматически проверять и загружать обновления</translation>
    </message>
    <message>
        <source>Installing always requires confirmation</source>
        <translation>Установка всегда требует подтверждения</translation>
    </message>
    <message>
        <source>Check frequency</source>
        <translation>Частота проверки</translation>
    </message>
</context>
<context>
    <name>zun_app::SourceControlBinding</name>
    <message>
        <source>No version control provider</source>
        <translation>Нет модуля системы контроля версий</translation>
    </message>
    <message>
        <source>No folder open</source>
        <translation>Папка не открыта</translation>
    </message>
    <message>
        <source>Not a git repository</source>
        <translation>Это не репозиторий git</translation>
    </message>
    <message>
        <source>No changes</source>
        <translation>Изменений нет</translation>
    </message>
</context>
<context>
    <name>zun_app::SourceControlPanel</name>
    <message>
        <source>SOURCE CONTROL</source>
        <translation>СИСТЕМА КОНТРОЛЯ ВЕРСИЙ</translation>
    </message>
    <message>
        <source>✓  Commit</source>
        <translation>✓  Зафиксировать</translation>
    </message>
    <message>
        <source>Message (Ctrl+Enter to commit on %1)</source>
        <translation>Сообщение (Ctrl+Enter — фиксация в %1)</translation>
    </message>
    <message>
        <source>Unstage All</source>
        <translation>Убрать все из индекса</translation>
    </message>
    <message>
        <source>Stage All</source>
        <translation>Добавить все в индекс</translation>
    </message>
    <message>
        <source>Discard All Changes</source>
        <translation>Отменить все изменения</translation>
    </message>
    <message>
        <source>Unstage Changes</source>
        <translation>Убрать изменения из индекса</translation>
    </message>
    <message>
        <source>Stage Changes</source>
        <translation>Добавить изменения в индекс</translation>
    </message>
    <message>
        <source>Add to .gitignore</source>
        <translation>Добавить в .gitignore</translation>
    </message>
    <message>
        <source>Discard Changes</source>
        <translation>Отменить изменения</translation>
    </message>
    <message>
        <source>Open Changes</source>
        <translation>Открыть изменения</translation>
    </message>
</context>
<context>
    <name>zun_app::TabHost</name>
    <message>
        <source>[Untitled]</source>
        <translation>[Без имени]</translation>
    </message>
</context>
<context>
    <name>zun_app::TextView</name>
    <message>
        <source>Go To Line</source>
        <translation>Перейти к строке</translation>
    </message>
    <message>
        <source>Line:</source>
        <translation>Строка:</translation>
    </message>
</context>
<context>
    <name>zun_app::UnsavedPolicy</name>
    <message>
        <source>Autosave failed: %1</source>
        <translation>Не удалось сохранить автоматически: %1</translation>
    </message>
    <message>
        <source>it changed on disk</source>
        <translation>он изменён на диске</translation>
    </message>
    <message>
        <source>the recovery banner waits for an answer</source>
        <translation>панель восстановления ждёт ответа</translation>
    </message>
    <message>
        <source>a character cannot be written in its encoding</source>
        <translation>символ нельзя записать в его кодировке</translation>
    </message>
    <message>
        <source>Autosave skipped %1: %2</source>
        <translation>Автосохранение пропустило %1: %2</translation>
    </message>
</context>
<context>
    <name>zun_app::WindowMenus</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Новый</translation>
    </message>
    <message>
        <source>&amp;Open File...</source>
        <translation>&amp;Открыть файл...</translation>
    </message>
    <message>
        <source>Open &amp;Folder...</source>
        <translation>Открыть &amp;папку...</translation>
    </message>
    <message>
        <source>&amp;Project</source>
        <translation>П&amp;роект</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Сохранить &amp;как...</translation>
    </message>
    <message>
        <source>Export to PDF…</source>
        <translation>Экспорт в PDF…</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>Новое &amp;окно</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>&amp;New Project…</source>
        <translation>&amp;Новый проект…</translation>
    </message>
    <message>
        <source>&amp;Open Project…</source>
        <translation>&amp;Открыть проект…</translation>
    </message>
    <message>
        <source>&amp;Close Project</source>
        <translation>&amp;Закрыть проект</translation>
    </message>
    <message>
        <source>Close O&amp;ther Projects</source>
        <translation>Закрыть &amp;другие проекты</translation>
    </message>
    <message>
        <source>Close &amp;All Projects</source>
        <translation>Закрыть &amp;все проекты</translation>
    </message>
    <message>
        <source>Rena&amp;me Project…</source>
        <translation>Переи&amp;меновать проект…</translation>
    </message>
    <message>
        <source>Re&amp;build Content Index</source>
        <translation>Пере&amp;строить индекс содержимого</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Повторить</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Вы&amp;резать</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Вст&amp;авить</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Выделить &amp;всё</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Найти...</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>Найти &amp;далее</translation>
    </message>
    <message>
        <source>Find Pre&amp;vious</source>
        <translation>Найти &amp;предыдущее</translation>
    </message>
    <message>
        <source>Next &amp;Occurrence</source>
        <translation>Следующее &amp;вхождение</translation>
    </message>
    <message>
        <source>Previous O&amp;ccurrence</source>
        <translation>Предыдущее в&amp;хождение</translation>
    </message>
    <message>
        <source>Go to Next Change</source>
        <translation>К следующему изменению</translation>
    </message>
    <message>
        <source>Go to Previous Change</source>
        <translation>К предыдущему изменению</translation>
    </message>
    <message>
        <source>Toggle &amp;Fold</source>
        <translation>Свернуть/развернуть &amp;блок</translation>
    </message>
    <message>
        <source>Go to &amp;Matching Bracket</source>
        <translation>К &amp;парной скобке</translation>
    </message>
    <message>
        <source>&amp;Expand Selection</source>
        <translation>&amp;Расширить выделение</translation>
    </message>
    <message>
        <source>Shrin&amp;k Selection</source>
        <translation>&amp;Сузить выделение</translation>
    </message>
    <message>
        <source>Select &amp;Line</source>
        <translation>Выделить с&amp;троку</translation>
    </message>
    <message>
        <source>Find in &amp;Files...</source>
        <translation>Поиск в &amp;файлах...</translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation>&amp;Заменить...</translation>
    </message>
    <message>
        <source>Go to &amp;Line…</source>
        <translation>Перейти к &amp;строке…</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Toggle &amp;Side Bar</source>
        <translation>&amp;Боковая панель</translation>
    </message>
    <message>
        <source>Command &amp;Palette…</source>
        <translation>&amp;Палитра команд…</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>&amp;Source Control</source>
        <translation>&amp;Контроль версий</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Предпросмотр</translation>
    </message>
    <message>
        <source>Show LSP Diagnostics</source>
        <translation>Показывать диагностику LSP</translation>
    </message>
    <message>
        <source>Ligatures</source>
        <translation>Лигатуры</translation>
    </message>
    <message>
        <source>Refresh UE clangd Config</source>
        <translation>Обновить конфигурацию clangd для UE</translation>
    </message>
    <message>
        <source>Wrap Indent</source>
        <translation>Отступ переноса</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Same as Line</source>
        <translation>Как у строки</translation>
    </message>
    <message>
        <source>Deep</source>
        <translation>Глубокий</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Zun &amp;Help</source>
        <translation>&amp;Справка Zun</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>&amp;Сочетания клавиш</translation>
    </message>
    <message>
        <source>&amp;Troubleshooting</source>
        <translation>&amp;Решение проблем</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>Check for &amp;Updates…</source>
        <translation>Проверить &amp;обновления…</translation>
    </message>
    <message>
        <source>Change navigation is available in the text editor</source>
        <translation>Переход по изменениям доступен в текстовом редакторе</translation>
    </message>
    <message>
        <source>No changes in the file</source>
        <translation>В файле нет изменений</translation>
    </message>
    <message>
        <source>Change %1 of %2</source>
        <translation>Изменение %1 из %2</translation>
    </message>
    <message>
        <source>File Associations…</source>
        <translation>Сопоставление файлов…</translation>
    </message>
</context>
<context>
    <name>zun_app::WindowProjects</name>
    <message>
        <source>The file list of %1 could not be saved; it will be rebuilt next time.</source>
        <translation>Не удалось сохранить список файлов %1; в следующий раз он будет построен заново.</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>Could not exclude from Microsoft Defender: %1. Exclusions may be blocked by a policy or by Tamper Protection.</source>
        <translation>Не удалось исключить из проверки Microsoft Defender: %1. Исключения могут быть запрещены политикой или защитой от подделки.</translation>
    </message>
    <message>
        <source>Excluded from Microsoft Defender: %1</source>
        <translation>Исключено из проверки Microsoft Defender: %1</translation>
    </message>
    <message>
        <source>Zun project was not opened: close the open dialog or menu first.</source>
        <translation>Проект Zun не открыт: сначала закройте открытое окно или меню.</translation>
    </message>
    <message>
        <source>Zun project was not closed: close the open dialog or menu first.</source>
        <translation>Проект Zun не закрыт: сначала закройте открытое окно или меню.</translation>
    </message>
    <message>
        <source>Open Project</source>
        <translation>Открыть проект</translation>
    </message>
    <message>
        <source>There is no project in this folder.</source>
        <translation>В этой папке нет проекта.</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>Новый проект</translation>
    </message>
    <message>
        <source>Zun project file could not be saved; the change is not stored.</source>
        <translation>Не удалось сохранить файл проекта Zun; изменение не записано.</translation>
    </message>
    <message>
        <source>A network folder cannot be part of a project stored on another server or on a local disk. It stays in Folders.</source>
        <translation>Сетевая папка не может входить в проект, хранящийся на другом сервере или на локальном диске. Она остаётся в разделе «Папки».</translation>
    </message>
    <message>
        <source>A folder whose path holds a backslash cannot be part of a project. It stays in Folders.</source>
        <translation>Папка, в пути которой есть обратная косая черта, не может входить в проект. Она остаётся в разделе «Папки».</translation>
    </message>
    <message>
        <source>Rename Project</source>
        <translation>Переименовать проект</translation>
    </message>
    <message>
        <source>Project name:</source>
        <translation>Имя проекта:</translation>
    </message>
    <message>
        <source>Could not create %1: %2</source>
        <translation>Не удалось создать %1: %2</translation>
    </message>
</context>
<context>
    <name>zun_app::WindowPrompts</name>
    <message>
        <source>File not found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>%1 is no longer at its saved path.</source>
        <translation>%1 больше нет по сохранённому пути.</translation>
    </message>
    <message>
        <source>Keep in list</source>
        <translation>Оставить в списке</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Убрать из списка</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Несохранённые изменения</translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) have unsaved changes. Save before closing?</source>
        <translation>
            <numerusform>В %n документе есть несохранённые изменения. Сохранить перед закрытием?</numerusform>
            <numerusform>В %n документах есть несохранённые изменения. Сохранить перед закрытием?</numerusform>
            <numerusform>В %n документах есть несохранённые изменения. Сохранить перед закрытием?</numerusform>
        </translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Document has unsaved changes. Close anyway?</source>
        <translation>В документе есть несохранённые изменения. Всё равно закрыть?</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>%1 is open in another tab. Close that tab or choose another name.</source>
        <translation>%1 открыт в другой вкладке. Закройте ту вкладку или выберите другое имя.</translation>
    </message>
    <message>
        <source>Replace Project</source>
        <translation>Заменить проект</translation>
    </message>
    <message>
        <source>%1 was saved by a newer version of Zun. Replacing it loses what this version cannot read.</source>
        <translation>%1 сохранён более новой версией Zun. При замене пропадёт то, что эта версия не умеет читать.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Exclude from Microsoft Defender</source>
        <translation>Исключить из проверки Microsoft Defender</translation>
    </message>
    <message>
        <source>Microsoft Defender will not scan files in these folders. Searching them right after a restart becomes several times faster. Windows will ask for permission.

%1</source>
        <translation>Microsoft Defender не будет проверять файлы в этих папках. Поиск в них сразу после перезапуска станет в несколько раз быстрее. Windows запросит разрешение.

%1</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
</context>
<context>
    <name>zun_app::WindowSourceControl</name>
    <message>
        <source>File too large or missing for diff</source>
        <translation>Файл слишком велик или отсутствует для сравнения</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>Не удаётся прочитать %1</translation>
    </message>
    <message>
        <source>Binary file — no text diff</source>
        <translation>Двоичный файл — текстового сравнения нет</translation>
    </message>
    <message>
        <source>Discard all changes</source>
        <translation>Отменить все изменения</translation>
    </message>
    <message>
        <source>Discard changes to %1 file(s)? This cannot be undone.</source>
        <translation>Отменить изменения в файлах (%1)? Это действие необратимо.</translation>
    </message>
    <message>
        <source>%1 file(s) could not be discarded</source>
        <translation>Не удалось отменить изменения в файлах: %1</translation>
    </message>
    <message>
        <source>Nothing staged to commit</source>
        <translation>Нет проиндексированных изменений для фиксации</translation>
    </message>
    <message>
        <source>Set git user.name and user.email to commit</source>
        <translation>Для фиксации задайте user.name и user.email в git</translation>
    </message>
    <message>
        <source>Commit failed</source>
        <translation>Не удалось зафиксировать изменения</translation>
    </message>
    <message>
        <source>Committed</source>
        <translation>Изменения зафиксированы</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Отменить изменения</translation>
    </message>
    <message>
        <source>Discard changes to %1? This cannot be undone.</source>
        <translation>Отменить изменения в %1? Это действие необратимо.</translation>
    </message>
    <message>
        <source>Discard failed</source>
        <translation>Не удалось отменить изменения</translation>
    </message>
    <message>
        <source>Failed to update .gitignore</source>
        <translation>Не удалось обновить .gitignore</translation>
    </message>
    <message>
        <source>Added %1 to .gitignore</source>
        <translation>%1 добавлен в .gitignore</translation>
    </message>
    <message>
        <source>HEAD ↔ %1</source>
        <translation>HEAD ↔ %1</translation>
    </message>
    <message>
        <source>%1 ↔ Index</source>
        <translation>%1 ↔ Индекс</translation>
    </message>
    <message>
        <source>Save the file to stage hunks</source>
        <translation>Сохраните файл, чтобы индексировать фрагменты</translation>
    </message>
    <message>
        <source>Discard hunk</source>
        <translation>Отменить фрагмент</translation>
    </message>
    <message>
        <source>Discard this hunk in %1? This cannot be undone.</source>
        <translation>Отменить этот фрагмент в %1? Это действие необратимо.</translation>
    </message>
    <message>
        <source>Could not apply hunk</source>
        <translation>Не удалось применить фрагмент</translation>
    </message>
    <message>
        <source>Could not reload %1 after discard — its tab may be stale</source>
        <translation>Не удалось перезагрузить %1 после отмены — вкладка может быть устаревшей</translation>
    </message>
</context>
<context>
    <name>zun_app::WindowStatus</name>
    <message>
        <source>%1 · not decoded</source>
        <translation>%1 · не декодировано</translation>
    </message>
    <message>
        <source>Search rules could not be read: %1 — %2</source>
        <translation>Не удалось прочитать правила поиска: %1 — %2</translation>
    </message>
    <message>
        <source>Search rules could not be read: %1:%2</source>
        <translation>Не удалось прочитать правила поиска: %1:%2</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>Смешанные</translation>
    </message>
</context>
<context>
    <name>zun_app::WindowUpdates</name>
    <message>
        <source>Update %1 ready</source>
        <translation>Обновление %1 готово</translation>
    </message>
</context>
<context>
    <name>zun_app::ZoomControl</name>
    <message>
        <source>Zoom out · Ctrl −</source>
        <translation>Уменьшить · Ctrl −</translation>
    </message>
    <message>
        <source>Zoom level</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Zoom in · Ctrl +</source>
        <translation>Увеличить · Ctrl +</translation>
    </message>
</context>
<context>
    <name>zun_app::ZoomMenu</name>
    <message>
        <source>Zoom in</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Реальный размер</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>По ширине</translation>
    </message>
    <message>
        <source>Whole page</source>
        <translation>Страница целиком</translation>
    </message>
    <message>
        <source>Ctrl + wheel — smooth zoom · 50–400%</source>
        <translation>Ctrl + колесо — плавный масштаб · 50–400%</translation>
    </message>
</context>
<context>
    <name>zun_app::help::HelpWindow</name>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Задача</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Справочник</translation>
    </message>
    <message>
        <source>Concept</source>
        <translation>Понятие</translation>
    </message>
    <message>
        <source>Applies to</source>
        <translation>Применимо к</translation>
    </message>
    <message>
        <source>Modes</source>
        <translation>Режимы</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <comment>the format of an article&apos;s update date</comment>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>updated %1</source>
        <translation>обновлено %1</translation>
    </message>
    <message>
        <source>Help — Zun</source>
        <translation>Справка — Zun</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Содержание</translation>
    </message>
    <message>
        <source>Search help</source>
        <translation>Поиск по справке</translation>
    </message>
    <message>
        <source>Type at least two characters</source>
        <translation>Введите не меньше двух символов</translation>
    </message>
    <message>
        <source>Article not found</source>
        <translation>Статья не найдена</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выделить всё</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Переход</translation>
    </message>
    <message>
        <source>Nothing found for “%1”</source>
        <translation>По запросу «%1» ничего не найдено</translation>
    </message>
    <message>
        <source>Articles: %1 · matches: %2</source>
        <translation>Статей: %1 · совпадений: %2</translation>
    </message>
    <message>
        <source>The link leads to %1, and this help has no such article.</source>
        <translation>Ссылка ведёт на %1, но такой статьи в справке нет.</translation>
    </message>
</context>
<context>
    <name>zun_app::project</name>
    <message>
        <source>Project not found</source>
        <translation>Проект не найден</translation>
    </message>
    <message>
        <source>%1 is no longer at its saved path.</source>
        <translation>%1 больше нет по сохранённому пути.</translation>
    </message>
    <message>
        <source>Cannot Open Project</source>
        <translation>Не удаётся открыть проект</translation>
    </message>
    <message>
        <source>Zun project file could not be read.</source>
        <translation>Не удалось прочитать файл проекта Zun.</translation>
    </message>
    <message>
        <source>Zun project file is damaged: it is not a valid project.</source>
        <translation>Файл проекта Zun повреждён: это недопустимый проект.</translation>
    </message>
    <message>
        <source>Zun project was saved by a newer version of Zun and cannot be opened by this one.</source>
        <translation>Проект Zun сохранён более новой версией Zun, и эта версия не может его открыть.</translation>
    </message>
    <message>
        <source>Zun project file could not be written.</source>
        <translation>Не удалось записать файл проекта Zun.</translation>
    </message>
</context>
<context>
    <name>zun_app::updates::Installer</name>
    <message>
        <source>Update not installed — The application remains at its previous version. Open Help → Check for Updates to try again.</source>
        <translation>Обновление не установлено — Приложение осталось в прежней версии. Чтобы попробовать снова, откройте Справка → Проверить обновления.</translation>
    </message>
    <message>
        <source>The downloaded update does not contain a valid application folder.</source>
        <translation>Загруженное обновление не содержит корректной папки приложения.</translation>
    </message>
    <message>
        <source>Could not copy the update next to the application — there may not be enough disk space.</source>
        <translation>Не удалось скопировать обновление рядом с приложением — возможно, на диске недостаточно места.</translation>
    </message>
    <message>
        <source>The application is not running from its own folder, so it cannot update itself. Install the update manually.</source>
        <translation>Приложение запущено не из своей папки, поэтому не может обновить себя. Установите обновление вручную.</translation>
    </message>
    <message>
        <source>No write permission for &quot;%1&quot;, so the update cannot be installed. The downloaded image has been kept — install it manually or contact the computer&apos;s administrator.</source>
        <translation>Нет прав на запись в «%1», поэтому обновление не может быть установлено. Загруженный образ сохранён — установите его вручную или обратитесь к администратору компьютера.</translation>
    </message>
    <message>
        <source>the release is for another platform</source>
        <translation>выпуск предназначен для другой платформы</translation>
    </message>
    <message>
        <source>the release is not newer than the installed version</source>
        <translation>выпуск не новее установленной версии</translation>
    </message>
    <message>
        <source>Could not create a temporary directory next to the application.</source>
        <translation>Не удалось создать временную папку рядом с приложением.</translation>
    </message>
    <message>
        <source>Could not prepare the installation script.</source>
        <translation>Не удалось подготовить сценарий установки.</translation>
    </message>
    <message>
        <source>Could not start installing the update.</source>
        <translation>Не удалось начать установку обновления.</translation>
    </message>
    <message>
        <source>no publisher key is set</source>
        <translation>ключ издателя не задан</translation>
    </message>
    <message>
        <source>the publisher key is not valid</source>
        <translation>ключ издателя некорректен</translation>
    </message>
    <message>
        <source>the release is not signed</source>
        <translation>выпуск не подписан</translation>
    </message>
    <message>
        <source>the signature is not valid base64</source>
        <translation>подпись не является корректным base64</translation>
    </message>
    <message>
        <source>the signature is not 64 bytes long</source>
        <translation>длина подписи не равна 64 байтам</translation>
    </message>
    <message>
        <source>the signature does not verify</source>
        <translation>подпись не проходит проверку</translation>
    </message>
    <message>
        <source>the downloaded file cannot be read</source>
        <translation>загруженный файл не удаётся прочитать</translation>
    </message>
    <message>
        <source>the downloaded file&apos;s size differs from the signed one</source>
        <translation>размер загруженного файла отличается от подписанного</translation>
    </message>
    <message>
        <source>the downloaded file&apos;s SHA-256 differs from the signed one</source>
        <translation>SHA-256 загруженного файла отличается от подписанного</translation>
    </message>
    <message>
        <source>The update&apos;s signature does not match the publisher&apos;s key (%1). Installation cancelled.</source>
        <translation>Подпись обновления не соответствует ключу издателя (%1). Установка отменена.</translation>
    </message>
</context>
<context>
    <name>zun_app::updates::UpdateDialog</name>
    <message>
        <source>Update</source>
        <translation>Обновление</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Проверка обновлений…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>The latest version is already installed — %1.</source>
        <translation>Установлена последняя версия — %1.</translation>
    </message>
    <message>
        <source>Version %1 requires %2 or later.</source>
        <translation>Для версии %1 нужна %2 или новее.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Version %1 is available · %2</source>
        <translation>Доступна версия %1 · %2</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>Открыть страницу загрузки</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Позже</translation>
    </message>
    <message>
        <source>Downloading version %1…</source>
        <translation>Загрузка версии %1…</translation>
    </message>
    <message>
        <source>Version %1 is ready to install. The application will close and start again automatically, already updated.</source>
        <translation>Версия %1 готова к установке. Приложение закроется и автоматически запустится снова, уже обновлённым.</translation>
    </message>
    <message>
        <source>Install and Restart</source>
        <translation>Установить и перезапустить</translation>
    </message>
    <message>
        <source>Version %1 is ready to install. The application will close. Start it again yourself to begin using the new version.</source>
        <translation>Версия %1 готова к установке. Приложение закроется. Запустите его снова сами, чтобы начать работу с новой версией.</translation>
    </message>
    <message>
        <source>Install and Close</source>
        <translation>Установить и закрыть</translation>
    </message>
    <message>
        <source>Installation is already underway. The application will close shortly and start again automatically, already updated.</source>
        <translation>Установка уже идёт. Приложение вскоре закроется и автоматически запустится снова, уже обновлённым.</translation>
    </message>
    <message>
        <source>Installation is already underway. The application will close shortly.</source>
        <translation>Установка уже идёт. Приложение вскоре закроется.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Повторить</translation>
    </message>
</context>
<context>
    <name>zun_app::updates::UpdateService</name>
    <message>
        <source>Could not start the download: the update details do not include a file address. Check for updates again.</source>
        <translation>Не удалось начать загрузку: в сведениях об обновлении нет адреса файла. Проверьте обновления ещё раз.</translation>
    </message>
    <message>
        <source>Could not verify the update&apos;s authenticity, download cancelled. Try checking for updates later.</source>
        <translation>Не удалось подтвердить подлинность обновления, загрузка отменена. Попробуйте проверить обновления позже.</translation>
    </message>
    <message>
        <source>Could not create the download folder. Check the free disk space and permissions.</source>
        <translation>Не удалось создать папку загрузки. Проверьте свободное место на диске и права доступа.</translation>
    </message>
    <message>
        <source>Could not write the file to the download folder. Check the free disk space and permissions.</source>
        <translation>Не удалось записать файл в папку загрузки. Проверьте свободное место на диске и права доступа.</translation>
    </message>
    <message>
        <source>The downloaded file turned out to be larger than expected, download stopped. Try again later.</source>
        <translation>Загружаемый файл оказался больше ожидаемого, загрузка остановлена. Попробуйте позже.</translation>
    </message>
    <message>
        <source>Could not write the update to disk. Check that there is enough free space.</source>
        <translation>Не удалось записать обновление на диск. Проверьте, достаточно ли свободного места.</translation>
    </message>
    <message>
        <source>The download stalled and was stopped. Check your Internet connection and try again.</source>
        <translation>Загрузка зависла и была остановлена. Проверьте подключение к Интернету и попробуйте снова.</translation>
    </message>
    <message>
        <source>The download did not finish (%1). Check your Internet connection and try again.</source>
        <translation>Загрузка не завершилась (%1). Проверьте подключение к Интернету и попробуйте снова.</translation>
    </message>
    <message>
        <source>Could not finish writing the update. Check the free disk space and try again.</source>
        <translation>Не удалось завершить запись обновления. Проверьте свободное место на диске и попробуйте снова.</translation>
    </message>
    <message>
        <source>The downloaded update failed its integrity check. Try downloading it again.</source>
        <translation>Загруженное обновление не прошло проверку целостности. Попробуйте загрузить его снова.</translation>
    </message>
    <message>
        <source>The downloaded file has the wrong size. Try downloading it again.</source>
        <translation>У загруженного файла неверный размер. Попробуйте загрузить его снова.</translation>
    </message>
    <message>
        <source>Could not verify the update&apos;s authenticity, the file was deleted. Download the update again.</source>
        <translation>Не удалось подтвердить подлинность обновления, файл удалён. Загрузите обновление снова.</translation>
    </message>
    <message>
        <source>Could not read the update list (%1). Try checking for updates later.</source>
        <translation>Не удалось прочитать список обновлений (%1). Попробуйте проверить обновления позже.</translation>
    </message>
    <message>
        <source>the list is larger than 1 MiB</source>
        <translation>список больше 1 МиБ</translation>
    </message>
    <message>
        <source>Could not reach the update server (%1). Check your Internet connection and try again later.</source>
        <translation>Не удалось связаться с сервером обновлений (%1). Проверьте подключение к Интернету и попробуйте позже.</translation>
    </message>
    <message>
        <source>Installation did not finish with the application closing as expected. The installer may have hit an error or may still be running in the background. Check the version (Help → About) and, if the update was not applied, try installing it again.</source>
        <translation>Установка не завершилась закрытием приложения, как ожидалось. Возможно, установщик столкнулся с ошибкой или всё ещё работает в фоне. Проверьте версию (Справка → О программе) и, если обновление не применилось, попробуйте установить его снова.</translation>
    </message>
</context>
</TS>
