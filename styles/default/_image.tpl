<!DOCTYPE html>
<html>
<head>
<#ENCODING>
<meta name="viewport" content="width=device-width, initial-scale=1">
<title><#TITLE></title>
<link rel="stylesheet" href="default.css">
<link rel="icon" href="default-icon.svg" type="image/svg+xml">
</head>
<body class="va-picture">
<header class="va-header">
<h1 class="va-name"><a href="index.html"><#GALLERYNAME></a></h1>
</header>
<#NAVIGATION>
<main class="va-main">
<figure class="va-figure">
<img class="va-image" src="<#IMAGE>" width="<#IMAGEWIDTH>" height="<#IMAGEHEIGHT>" alt="<#IMAGETITLE>">
<figcaption class="va-info">
<span class="va-info-title" data-text="<#IMAGETITLE>"><#IMAGETITLE></span>
<span class="va-info-keywords" data-text="<#KEYWORDS>"><#KEYWORDS></span>
<span class="va-info-size"><#IMAGEWIDTH> &times; <#IMAGEHEIGHT> pixels, <#IMAGESIZE></span>
</figcaption>
</figure>
<script>
// The picture is described by its name, or by its file name when it has none.
(function () {
  var picture = document.querySelector(".va-image");
  var name = document.querySelector(".va-info-title").textContent.trim();
  var file = picture.getAttribute("src").split("/").pop();
  try { file = decodeURIComponent(file); } catch (e) {}
  picture.alt = name || file;
})();
</script>
</main>
</body>
</html>
