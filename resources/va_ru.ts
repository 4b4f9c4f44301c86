<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>CabSTConsts</name>
    <message>
        <source>No error</source>
        <comment>FDI</comment>
        <translation>Нет ошибки</translation>
    </message>
    <message>
        <source>Cabinet not found</source>
        <translation>Архив CAB не найден</translation>
    </message>
    <message>
        <source>Cabinet file does not have the correct format</source>
        <translation>Неверный формат файла CAB</translation>
    </message>
    <message>
        <source>Cabinet file has an unknown version number</source>
        <translation>Неизвестный номер версии файла CAB</translation>
    </message>
    <message>
        <source>Cabinet file is corrupt</source>
        <translation>Файл CAB повреждён</translation>
    </message>
    <message>
        <source>Could not allocate enough memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
    <message>
        <source>Unknown compression type in a cabinet folder</source>
        <translation>Неизвестный тип сжатия в папке архива CAB</translation>
    </message>
    <message>
        <source>Failure decompressing data from a cabinet file</source>
        <translation>Ошибка распаковки данных из файла CAB</translation>
    </message>
    <message>
        <source>Failure writing to target file</source>
        <translation>Ошибка записи в целевой файл</translation>
    </message>
    <message>
        <source>Cabinets in a set do not have the same RESERVE sizes</source>
        <translation>Архивы CAB одного набора имеют разные размеры RESERVE</translation>
    </message>
    <message>
        <source>Cabinet returned on fdintNEXT_CABINET is incorrect</source>
        <translation>Архив CAB, указанный в ответ на fdintNEXT_CABINET, неверен</translation>
    </message>
    <message>
        <source>FDI aborted</source>
        <translation>Работа FDI прервана</translation>
    </message>
    <message>
        <source>FDI error</source>
        <translation>Ошибка FDI</translation>
    </message>
    <message>
        <source>No error</source>
        <comment>FCI</comment>
        <translation>Нет ошибки</translation>
    </message>
    <message>
        <source>Failure opening file to be stored in cabinet</source>
        <translation>Не удалось открыть файл для помещения в архив CAB</translation>
    </message>
    <message>
        <source>Failure reading file to be stored in cabinet</source>
        <translation>Не удалось прочитать файл для помещения в архив CAB</translation>
    </message>
    <message>
        <source>Out of memory in FCI</source>
        <translation>Недостаточно памяти в FCI</translation>
    </message>
    <message>
        <source>Could not create a temporary file</source>
        <translation>Не удалось создать временный файл</translation>
    </message>
    <message>
        <source>Unknown compression type</source>
        <translation>Неизвестный тип сжатия</translation>
    </message>
    <message>
        <source>Could not create cabinet file</source>
        <translation>Не удалось создать файл CAB</translation>
    </message>
    <message>
        <source>Client requested abort</source>
        <translation>Прервано по запросу клиента</translation>
    </message>
    <message>
        <source>Failure compressing data</source>
        <translation>Ошибка сжатия данных</translation>
    </message>
    <message>
        <source>FCI error</source>
        <translation>Ошибка FCI</translation>
    </message>
</context>
<context>
    <name>PrjConst</name>
    <message>
        <source>The file used in the project does not exist.<byte value="xd"/>
Do you want to delete the link to this file?</source>
        <translation>Файл, используемый в проекте, не существует.<byte value="xd"/>
Удалить ссылку на этот файл?</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>Could not create album folder.</source>
        <translation>Не удалось создать папку альбома.</translation>
    </message>
    <message>
        <source>Gallery style absent.</source>
        <translation>Не выбран стиль галереи.</translation>
    </message>
    <message>
        <source>Gallery header absent.</source>
        <translation>Не указан заголовок галереи.</translation>
    </message>
    <message>
        <source>Gallery name absent.</source>
        <translation>Не указано название галереи.</translation>
    </message>
    <message>
        <source>Please enter the number of rows in the table.</source>
        <translation>Укажите число строк таблицы.</translation>
    </message>
    <message>
        <source>Please enter the number of columns in the table.</source>
        <translation>Укажите число столбцов таблицы.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete selected files from the project?</source>
        <translation>Удалить выбранные файлы из проекта?</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Next &gt;</source>
        <translation>Далее &gt;</translation>
    </message>
    <message>
        <source>Rotate image for correct orientation.  This will affect the original file.</source>
        <translation>Поверните изображение, чтобы оно стояло правильно.  Это изменит исходный файл.</translation>
    </message>
    <message>
        <source>Use </source>
        <translation>Кнопки </translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Влево</translation>
    </message>
    <message>
        <source> / </source>
        <translation> / </translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Вправо</translation>
    </message>
    <message>
        <source> buttons to rotate image.</source>
        <translation> поворачивают изображение.</translation>
    </message>
    <message>
        <source>You will be able to use search system only if you assign keywords to each image.</source>
        <translation>Поиск найдёт изображения, только если каждому из них назначены ключевые слова.</translation>
    </message>
    <message>
        <source>Enter name:</source>
        <translation>Введите имя:</translation>
    </message>
    <message>
        <source>Enter keywords (limited to 64 symbols)</source>
        <translation>Введите ключевые слова (не более 64 символов)</translation>
    </message>
    <message>
        <source>Enter category:</source>
        <translation>Введите категорию:</translation>
    </message>
    <message>
        <source>To save information, click </source>
        <translation>Чтобы сохранить данные, нажмите </translation>
    </message>
    <message>
        <source>here</source>
        <translation>здесь</translation>
    </message>
    <message>
        <source>incorrect parameters passed to procedure - CopyImages2tmpFolderFromFilelist</source>
        <translation>процедуре переданы неверные параметры - CopyImages2tmpFolderFromFilelist</translation>
    </message>
    <message>
        <source>Album folder absent.</source>
        <translation>Не указана папка альбома.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; lies in the album folder &quot;%2&quot;, which &quot;Clear album folder&quot; would move to the trash.<byte value="xd"/>
Publishing has not started.</source>
        <translation>Изображение &quot;%1&quot; находится в папке альбома &quot;%2&quot;, которую параметр &quot;Очищать папку альбома&quot; переместил бы в корзину.<byte value="xd"/>
Публикация не начата.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; would be overwritten by the published picture &quot;%2&quot;.<byte value="xd"/>
Publishing has not started.</source>
        <translation>Изображение &quot;%1&quot; было бы заменено опубликованным изображением &quot;%2&quot;.<byte value="xd"/>
Публикация не начата.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; would be overwritten by the thumbnail &quot;%2&quot;.<byte value="xd"/>
Publishing has not started.</source>
        <translation>Изображение &quot;%1&quot; было бы заменено миниатюрой &quot;%2&quot;.<byte value="xd"/>
Публикация не начата.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; would be renamed to &quot;%2&quot; (&quot;Rename image files&quot;).<byte value="xd"/>
Publishing has not started.</source>
        <translation>Изображение &quot;%1&quot; было бы переименовано в &quot;%2&quot; (&quot;Переименовывать файлы изображений&quot;).<byte value="xd"/>
Публикация не начата.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; would be overwritten by &quot;%2&quot; when the published files are renamed (&quot;Rename image files&quot;).<byte value="xd"/>
Publishing has not started.</source>
        <translation>Изображение &quot;%1&quot; было бы заменено файлом &quot;%2&quot; при переименовании опубликованных файлов (&quot;Переименовывать файлы изображений&quot;).<byte value="xd"/>
Публикация не начата.</translation>
    </message>
    <message>
        <source>These files were not added to the project:</source>
        <translation>Эти файлы не добавлены в проект:</translation>
    </message>
    <message>
        <source>These pictures were left as they are:</source>
        <translation>Эти изображения оставлены без изменений:</translation>
    </message>
    <message>
        <source>%1: %2 pictures cannot be written by this program</source>
        <translation>%1: программа не умеет записывать изображения %2</translation>
    </message>
    <message>
        <source>%1: %2 pictures cannot hold search information</source>
        <translation>%1: изображения %2 не могут хранить поисковую информацию</translation>
    </message>
    <message>
        <source>%1 has %2 frames; turning it would lose %3 of them</source>
        <translation>%1: кадров — %2; при повороте %3 из них были бы потеряны</translation>
    </message>
    <message>
        <source>%1 has %2 pages; turning it would lose %3 of them</source>
        <translation>%1: страниц — %2; при повороте %3 из них были бы потеряны</translation>
    </message>
    <message>
        <source>%1 has %2 bits per sample; turning it would keep only 8</source>
        <translation>%1: %2 бит на отсчёт; после поворота осталось бы только 8</translation>
    </message>
    <message>
        <source>%1 is partly transparent; turning it would lose its transparency</source>
        <translation>%1 частично прозрачно; при повороте прозрачность была бы потеряна</translation>
    </message>
    <message>
        <source>%1 has %2 frames; saving its search information would lose %3 of them</source>
        <translation>%1: кадров — %2; при сохранении поисковой информации %3 из них были бы потеряны</translation>
    </message>
    <message>
        <source>%1 has %2 pages; saving its search information would lose %3 of them</source>
        <translation>%1: страниц — %2; при сохранении поисковой информации %3 из них были бы потеряны</translation>
    </message>
    <message>
        <source>%1 has %2 bits per sample; saving its search information would keep only 8</source>
        <translation>%1: %2 бит на отсчёт; после сохранения поисковой информации осталось бы только 8</translation>
    </message>
    <message>
        <source>%1 is partly transparent; saving its search information would lose its transparency</source>
        <translation>%1 частично прозрачно; при сохранении поисковой информации прозрачность была бы потеряна</translation>
    </message>
    <message>
        <source>%1 has CMYK colours; turning it would convert them to RGB</source>
        <translation>%1 в цветах CMYK; при повороте цвета были бы преобразованы в RGB</translation>
    </message>
    <message>
        <source>%1 has CMYK colours; saving its search information would convert them to RGB</source>
        <translation>%1 в цветах CMYK; при сохранении поисковой информации цвета были бы преобразованы в RGB</translation>
    </message>
    <message>
        <source>%1: its name holds a line break or another character that a project file cannot keep</source>
        <translation>%1: имя содержит перевод строки или другой символ, который файл проекта не может сохранить</translation>
    </message>
    <message>
        <source>%1: it is not a regular file</source>
        <translation>%1: это не обычный файл</translation>
    </message>
    <message>
        <source>... and %1 more.</source>
        <translation>... и ещё %1.</translation>
    </message>
    <message>
        <source>Cannot store a value in section [%1]: %2</source>
        <translation>Не удалось сохранить значение в разделе [%1]: %2</translation>
    </message>
    <message>
        <source>Cannot store a value named &quot;%1&quot; in section [%2]: %3</source>
        <translation>Не удалось сохранить значение с именем &quot;%1&quot; в разделе [%2]: %3</translation>
    </message>
    <message>
        <source>Cannot store &quot;%1&quot; as the value %2 of section [%3]: %4</source>
        <translation>Не удалось сохранить &quot;%1&quot; как значение %2 раздела [%3]: %4</translation>
    </message>
    <message>
        <source>a line break or a zero byte cannot be kept in a settings file</source>
        <translation>перевод строки или нулевой байт не может храниться в файле настроек</translation>
    </message>
    <message>
        <source>a section name cannot hold &quot;;&quot;</source>
        <translation>имя раздела не может содержать &quot;;&quot;</translation>
    </message>
    <message>
        <source>a section path cannot have more than %1 levels</source>
        <translation>путь раздела не может состоять более чем из %1 уровней</translation>
    </message>
    <message>
        <source>a section path cannot be empty or have an empty level</source>
        <translation>путь раздела не может быть пустым или содержать пустой уровень</translation>
    </message>
    <message>
        <source>a value name cannot be empty</source>
        <translation>имя значения не может быть пустым</translation>
    </message>
    <message>
        <source>a value name cannot begin with &quot;;&quot; or &quot;[&quot;</source>
        <translation>имя значения не может начинаться с &quot;;&quot; или &quot;[&quot;</translation>
    </message>
    <message>
        <source>a value name can hold &quot;=&quot; only between double quotes, and its double quotes must pair</source>
        <translation>имя значения может содержать &quot;=&quot; только между двойными кавычками, и двойные кавычки в нём должны быть парными</translation>
    </message>
    <message>
        <source>a value name that ends in &quot;]&quot; cannot hold &quot;[&quot;</source>
        <translation>имя значения, оканчивающееся на &quot;]&quot;, не может содержать &quot;[&quot;</translation>
    </message>
    <message>
        <source>Cannot open file %1. Its sections are nested deeper than %2 levels</source>
        <translation>Не удаётся открыть файл %1. Его разделы вложены глубже %2 уровней</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; would be overwritten by the page &quot;%2&quot;.<byte value="xd"/>
Publishing has not started.</source>
        <translation>Изображение &quot;%1&quot; было бы заменено страницей &quot;%2&quot;.<byte value="xd"/>
Публикация не начата.</translation>
    </message>
    <message>
        <source>The album folder &quot;%1&quot; could not be moved to the trash (&quot;Clear album folder&quot;).<byte value="xd"/>
Publishing has not started.</source>
        <translation>Не удалось переместить папку альбома &quot;%1&quot; в корзину (&quot;Очищать папку альбома&quot;).<byte value="xd"/>
Публикация не начата.</translation>
    </message>
    <message>
        <source>Cannot open file %1. It is %2 MB, too large for a project or settings file (at most %3 MB).</source>
        <translation>Не удаётся открыть файл %1. Его размер %2 МБ слишком велик для файла проекта или настроек (не более %3 МБ).</translation>
    </message>
    <message>
        <source>%1 holds further pictures whose index is damaged; turning it would lose them</source>
        <translation>%1: индекс дополнительных изображений повреждён; при повороте они были бы потеряны</translation>
    </message>
    <message>
        <source>%1 is JPEG-compressed; turning it would encode the picture anew and lose detail</source>
        <translation>%1 сжато по JPEG; при повороте изображение было бы закодировано заново с потерей деталей</translation>
    </message>
    <message>
        <source>%1 is compressed as %2, which this program cannot write; turning it would change its compression</source>
        <translation>%1 сжато методом %2, который эта программа не умеет записывать; при повороте сжатие изменилось бы</translation>
    </message>
    <message>
        <source>%1 has subsampled YCbCr colours; turning it would resample them</source>
        <translation>%1 хранит цвета YCbCr с прореживанием; при повороте цвета были бы пересчитаны</translation>
    </message>
    <message>
        <source>%1 stores its pixels in units of %2 bits, which this program cannot turn as stored</source>
        <translation>%1 хранит пиксели единицами по %2 бит; такие пиксели эта программа не умеет поворачивать в том виде, в каком они хранятся</translation>
    </message>
    <message>
        <source>%1 is a BigTIFF file, which this program cannot turn as stored</source>
        <translation>%1 — файл BigTIFF; эта программа не умеет поворачивать его в том виде, в каком он хранится</translation>
    </message>
    <message>
        <source>%1 is a BigTIFF file, which this program cannot add search information to</source>
        <translation>%1 — файл BigTIFF; эта программа не умеет добавлять в него информацию для поиска</translation>
    </message>
    <message>
        <source>%1 holds Photoshop layers; turning it would leave them as they were</source>
        <translation>%1 содержит слои Photoshop; при повороте они остались бы прежними</translation>
    </message>
    <message>
        <source>%1 holds further pictures of it (previews or a raw picture); turning it would leave them as they were</source>
        <translation>%1 содержит другие варианты изображения (эскизы или необработанный снимок); при повороте они остались бы прежними</translation>
    </message>
    <message>
        <source>%1: the turned picture could not be written whole; it is left as it was</source>
        <translation>%1: повёрнутое изображение не удалось записать целиком; файл оставлен без изменений</translation>
    </message>
    <message>
        <source>%1: the picture with its search information could not be written whole; it is left as it was</source>
        <translation>%1: изображение с поисковой информацией не удалось записать целиком; файл оставлен без изменений</translation>
    </message>
    <message>
        <source>%1: where its picture ends cannot be found; turning it could lose what follows the picture (a video or further pictures)</source>
        <translation>%1: не удаётся найти, где кончается изображение; при повороте могло бы потеряться то, что следует за ним (видео или другие изображения)</translation>
    </message>
    <message>
        <source>%1 holds further pictures whose index is damaged; saving its search information would lose them</source>
        <translation>%1 содержит другие изображения, указатель которых повреждён; при сохранении поисковой информации они были бы потеряны</translation>
    </message>
    <message>
        <source>%1 holds further pictures, but where its own picture ends cannot be found; saving its search information would lose them</source>
        <translation>%1 содержит другие изображения, но не удаётся найти, где кончается его собственное; при сохранении поисковой информации они были бы потеряны</translation>
    </message>
    <message>
        <source>%1 holds text that readers draw over the picture; turning it would leave the text standing as it was</source>
        <translation>%1 содержит текст, который программы просмотра выводят поверх изображения; при повороте текст остался бы прежним</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Выбор папки</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>All graphics (%1)</source>
        <translation>Все изображения (%1)</translation>
    </message>
    <message>
        <source>VAS Projects (*.vas)</source>
        <translation>Проекты VAS (*.vas)</translation>
    </message>
</context>
<context>
    <name>TKLocUtils</name>
    <message>
        <source>English</source>
        <comment>display name of the interface language</comment>
        <translation>Русский</translation>
    </message>
    <message>
        <source>en_US</source>
        <comment>locale id of the interface language</comment>
        <translation>ru_RU</translation>
    </message>
</context>
<context>
    <name>TRegistry</name>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Неверный тип данных для &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>TVanteloAlbum</name>
    <message>
        <source>Vantelo Ridud Udoruv</source>
        <translation>Vantelo Ridud Udoruv</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Keywords:</source>
        <translation>Ключевые слова:</translation>
    </message>
    <message>
        <source>Category:</source>
        <translation>Категория:</translation>
    </message>
    <message>
        <source>Start in:</source>
        <translation>Искать в:</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Поиск...</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Путь:</translation>
    </message>
    <message>
        <source>Add to project</source>
        <translation>Добавить в проект</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Открыть...</translation>
    </message>
    <message>
        <source>Open Project</source>
        <translation>Открыть проект</translation>
    </message>
    <message>
        <source>New...</source>
        <translation>Новый...</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>Новый проект</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Настройки...</translation>
    </message>
    <message>
        <source>Project Settings</source>
        <translation>Настройки проекта</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Add to Project</source>
        <translation>Добавить в проект</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>О программе...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Feedback...</source>
        <translation>Обратная связь...</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Во весь экран</translation>
    </message>
    <message>
        <source>Move forvard</source>
        <translation>Переместить вперёд</translation>
    </message>
    <message>
        <source>Move back</source>
        <translation>Переместить назад</translation>
    </message>
    <message>
        <source>Rotate CCW</source>
        <translation>Повернуть против часовой стрелки</translation>
    </message>
    <message>
        <source>Rotate CW</source>
        <translation>Повернуть по часовой стрелке</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Сохранить как...</translation>
    </message>
    <message>
        <source>Save image search info</source>
        <translation>Сохранить поисковые данные</translation>
    </message>
    <message>
        <source>Save Image Search Info</source>
        <translation>Сохранить поисковые данные изображения</translation>
    </message>
    <message>
        <source>Remove from project...</source>
        <translation>Удалить из проекта...</translation>
    </message>
    <message>
        <source>...files</source>
        <translation>...файлы</translation>
    </message>
    <message>
        <source>...location</source>
        <translation>...папку</translation>
    </message>
    <message>
        <source>Project files</source>
        <translation>Файлы проекта</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Результаты поиска</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Проект</translation>
    </message>
    <message>
        <source>Create...</source>
        <translation>Создать...</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Добавить...</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>Свойства...</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Выбор каталога</source>
        <translation>Выбор каталога</translation>
    </message>
    <message>
        <source>Выберите каталог для начала поиска</source>
        <translation>Выберите каталог для начала поиска</translation>
    </message>
    <message>
        <source>Keywords:</source>
        <comment>the short label of a search result&apos;s keywords</comment>
        <translation>Слова:</translation>
    </message>
</context>
<context>
    <name>TfAbout</name>
    <message>
        <source>Vantelo Ridud Udoruv - About.</source>
        <translation>Vantelo Ridud Udoruv - О программе.</translation>
    </message>
    <message>
        <source>© 2026 Zizudivozad. All rights reserved.</source>
        <translation>© 2026 Zizudivozad. Все права защищены.</translation>
    </message>
    <message>
        <source>Web:</source>
        <translation>Сайт:</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <translation>Почта:</translation>
    </message>
    <message>
        <source>This program is provided &quot;as is&quot;, without warranty of any kind. The authors are not liable for any damage arising from its use. Turning pictures and saving search information change the original files: keep copies of the pictures you value.</source>
        <translation>Программа предоставляется «как есть», без каких-либо гарантий. Авторы не отвечают за ущерб от её использования. Поворот изображений и сохранение поисковых данных изменяют исходные файлы: храните копии ценных снимков.</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;ОК</translation>
    </message>
</context>
<context>
    <name>TfPrgSet</name>
    <message>
        <source>Vantelo Ridud Udoruv - Settings</source>
        <translation>Vantelo Ridud Udoruv - Настройки</translation>
    </message>
    <message>
        <source>Program settings</source>
        <translation>Настройки программы</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>This is where you set main program functions which will be applied to all newly created albums.</source>
        <translation>Здесь задаются основные параметры программы, которые применяются ко всем новым альбомам.</translation>
    </message>
    <message>
        <source>Rename image files</source>
        <translation>Переименовывать файлы изображений</translation>
    </message>
    <message>
        <source>All files which are part of the project will be renamed in the order they appear.  This option will not rename the original file names.</source>
        <translation>Все файлы проекта будут переименованы в порядке их следования.  Исходные файлы при этом не переименовываются.</translation>
    </message>
    <message>
        <source>Clear album folder</source>
        <translation>Очищать папку альбома</translation>
    </message>
    <message>
        <source>This option lets you clear the folder where the album will be placed</source>
        <translation>Этот параметр позволяет очистить папку, в которую будет помещён альбом</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Интерфейс</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Language of the interface</source>
        <translation>Язык интерфейса</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>You should restart application to apply changes</source>
        <translation>Перезапустите программу, чтобы применить изменения</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Внимание</translation>
    </message>
</context>
<context>
    <name>TfSettings</name>
    <message>
        <source>Vantelo Ridud Udoruv - Project settings.</source>
        <translation>Vantelo Ridud Udoruv - Настройки проекта.</translation>
    </message>
    <message>
        <source>Gallery main parameters</source>
        <translation>Основные параметры галереи</translation>
    </message>
    <message>
        <source>This is where you can set the size for full-sized pictures.  This option is helpful when you try to decrease loading time for large images.</source>
        <translation>Здесь задаётся размер полноразмерных изображений.  Это помогает сократить время загрузки больших изображений.</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Стиль:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Образец</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Заголовок:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation>Кодировка:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Папка:</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Выбор папки</translation>
    </message>
    <message>
        <source>Thumbnail parameters</source>
        <translation>Параметры миниатюр</translation>
    </message>
    <message>
        <source>Rows:</source>
        <translation>Строк:</translation>
    </message>
    <message>
        <source>Col:</source>
        <translation>Столбцов:</translation>
    </message>
    <message>
        <source>Project files</source>
        <translation>Файлы проекта</translation>
    </message>
    <message>
        <source>This dialog allows you to add files to album. You can also add files after the project is created by using search system, drad&apos;n&apos;drop option or context menu.</source>
        <translation>Здесь можно добавить файлы в альбом. Добавлять файлы можно и после создания проекта: через поиск, перетаскиванием или из контекстного меню.</translation>
    </message>
    <message>
        <source>Add location...</source>
        <translation>Добавить папку...</translation>
    </message>
    <message>
        <source>Add files...</source>
        <translation>Добавить файлы...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Add subfolders</source>
        <translation>С вложенными папками</translation>
    </message>
    <message>
        <source>Size alteration rules</source>
        <translation>Правила изменения размеров</translation>
    </message>
    <message>
        <source>This is where you set thumbnail and image sizes, as well as the rules for calculating them.</source>
        <translation>Здесь задаются размеры миниатюр и изображений, а также правила их расчёта.</translation>
    </message>
    <message>
        <source>Limit to:</source>
        <translation>Ограничить:</translation>
    </message>
    <message>
        <source>Smart resize</source>
        <translation>Умное изменение размера</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Ширину</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Высоту</translation>
    </message>
    <message>
        <source>Thumbnail:</source>
        <translation>Миниатюра:</translation>
    </message>
    <message>
        <source>Resize Images</source>
        <translation>Изменять размер изображений</translation>
    </message>
    <message>
        <source>Image:</source>
        <translation>Изображение:</translation>
    </message>
    <message>
        <source>Image parameters</source>
        <translation>Параметры изображений</translation>
    </message>
    <message>
        <source>&lt; Back</source>
        <translation>&lt; Назад</translation>
    </message>
    <message>
        <source>Next &gt;</source>
        <translation>Далее &gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
</context>
<context>
    <name>TfThemePreview</name>
    <message>
        <source>Preview</source>
        <translation>Образец</translation>
    </message>
</context>
<context>
    <name>TfTransNag</name>
    <message>
        <source>© 2026 Zizudivozad. All rights reserved.
This program is protected by copyright law.</source>
        <translation>© 2026 Zizudivozad. Все права защищены.
Программа защищена законом об авторском праве.</translation>
    </message>
</context>
<context>
    <name>TfView</name>
    <message>
        <source>Vantelo Ridud Udoruv - View.</source>
        <translation>Vantelo Ridud Udoruv - Просмотр.</translation>
    </message>
</context>
</TS>
