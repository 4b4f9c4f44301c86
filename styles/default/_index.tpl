<!DOCTYPE html>
<html>
<head>
<#ENCODING>
<meta name="viewport" content="width=device-width, initial-scale=1">
<title><#TITLE></title>
<link rel="stylesheet" href="default.css">
<link rel="icon" href="default-icon.svg" type="image/svg+xml">
</head>
<body class="va-index">
<header class="va-header">
<h1 class="va-name"><#GALLERYNAME></h1>
<p class="va-title"><#TITLE></p>
</header>
<#NAVIGATION>
<main class="va-main">
<table class="va-grid">
<#SMALIMAGE>
</table>
</main>
<#NAVIGATION>
<footer class="va-footer"><#COPYRIGHT></footer>
</body>
</html>
