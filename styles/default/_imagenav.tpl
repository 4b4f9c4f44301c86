<nav class="va-nav" aria-label="Pictures">
<a class="va-nav-link" href="<#PREV>" rel="prev"><img src="default-prev.svg" width="20" height="20" alt="">Previous</a>
<a class="va-nav-link" href="<#THUMBNAILSPAGE>"><img src="default-grid.svg" width="20" height="20" alt="">Thumbnails</a>
<a class="va-nav-link" href="<#NEXT>" rel="next">Next<img src="default-next.svg" width="20" height="20" alt=""></a>
</nav>
